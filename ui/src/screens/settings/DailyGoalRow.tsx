import TextField from "@mui/material/TextField";
import { maxDailyGoal, minDailyGoal } from "../../preferences/dailyGoal";
import { FormRow } from "./FormTable";
import type { DailyGoalField } from "./useDailyGoalField";

const label = "1日の目標";

// The number of sentences to finish each day. A value that is not a whole
// number from 1 to 500 marks the field and keeps "Save" disabled.
export function DailyGoalRow({ field }: { field: DailyGoalField }) {
  const invalid = field.goal === undefined;
  return (
    <FormRow label={label}>
      <TextField
        variant="outlined"
        type="number"
        sx={{ width: 160 }}
        value={field.text}
        onChange={(event) => field.setText(event.target.value)}
        error={invalid}
        helperText={invalid ? `${minDailyGoal}〜${maxDailyGoal} の整数` : undefined}
        slotProps={{
          htmlInput: { "aria-label": label, min: minDailyGoal, max: maxDailyGoal, step: 1 },
        }}
      />
    </FormRow>
  );
}
