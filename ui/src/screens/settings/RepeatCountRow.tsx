import MenuItem from "@mui/material/MenuItem";
import TextField from "@mui/material/TextField";
import { useLog } from "../../client/LogContext";
import { usePreferences } from "../../preferences/PreferencesContext";
import { repeatCountOf, repeatCounts } from "../../preferences/listening";
import { FormRow } from "./FormTable";

const label = "繰り返し";

// How many times each playback plays the sentence, 1 s between. Saved as
// soon as it is chosen, like the listening speed; a failed save is logged.
export function RepeatCountRow() {
  const { preferences, saveRepeatCount } = usePreferences();
  const log = useLog();
  return (
    <FormRow label={label}>
      <TextField
        select
        sx={{ width: 160 }}
        value={repeatCountOf(preferences)}
        onChange={(event) =>
          void saveRepeatCount(Number(event.target.value)).catch((error: unknown) =>
            log.error(error),
          )
        }
        slotProps={{ htmlInput: { "aria-label": label } }}
      >
        {repeatCounts.map((count) => (
          <MenuItem key={count} value={count}>
            {`${count}回`}
          </MenuItem>
        ))}
      </TextField>
    </FormRow>
  );
}
