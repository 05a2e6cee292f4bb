import FormControlLabel from "@mui/material/FormControlLabel";
import Radio from "@mui/material/Radio";
import RadioGroup from "@mui/material/RadioGroup";
import { useLog } from "../../client/LogContext";
import { usePreferences } from "../../preferences/usePreferences";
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
      <RadioGroup
        row
        aria-label={label}
        value={repeatCountOf(preferences)}
        onChange={(event) =>
          void saveRepeatCount(Number(event.target.value)).catch((error: unknown) =>
            log.error(error),
          )
        }
      >
        {repeatCounts.map((count) => (
          <FormControlLabel key={count} value={count} control={<Radio />} label={`${count}回`} />
        ))}
      </RadioGroup>
    </FormRow>
  );
}
