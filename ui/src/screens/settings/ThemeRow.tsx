import MenuItem from "@mui/material/MenuItem";
import TextField from "@mui/material/TextField";
import type { ThemeChoice } from "../../client/types";
import { usePreferences } from "../../preferences/usePreferences";
import { defaultTheme, themeChoices } from "../../preferences/theme";
import { FormRow } from "./FormTable";

const label = "テーマ";

// The interface's colours. A choice applies at once and is saved at once,
// so that the learner sees what they chose.
export function ThemeRow() {
  const { preferences, setTheme } = usePreferences();
  return (
    <FormRow label={label}>
      <TextField
        select
        sx={{ minWidth: 240 }}
        value={preferences.theme ?? defaultTheme}
        onChange={(event) => setTheme(event.target.value as ThemeChoice)}
        slotProps={{ htmlInput: { "aria-label": label } }}
      >
        {themeChoices.map((choice) => (
          <MenuItem key={choice.value} value={choice.value}>
            {choice.label}
          </MenuItem>
        ))}
      </TextField>
    </FormRow>
  );
}
