import FormControlLabel from "@mui/material/FormControlLabel";
import Switch from "@mui/material/Switch";
import { usePreferences } from "../../../preferences/usePreferences";
import { phrasePausesOn } from "../../../preferences/listening";

const labelSx = { ml: 1, "& .MuiFormControlLabel-label": { color: "grey", fontSize: "0.9rem" } };

// Pauses between phrases, on or off (its key, Ctrl+p, is the dictation
// input's). Like the speed, a change applies from the next playback and plays
// nothing; a click does not take the focus.
export function PhrasePausesSwitch() {
  const { preferences, current, setPhrasePauses } = usePreferences();
  const toggle = () => setPhrasePauses(!phrasePausesOn(current()));
  return (
    <FormControlLabel
      sx={labelSx}
      onMouseDown={(event) => event.preventDefault()}
      title="区切って聞く (Ctrl+p)"
      control={<Switch size="small" checked={phrasePausesOn(preferences)} onChange={toggle} />}
      label="区切って聞く"
    />
  );
}
