import Box from "@mui/material/Box";
import Button from "@mui/material/Button";
import CardHeader from "@mui/material/CardHeader";
import Chip from "@mui/material/Chip";
import MenuItem from "@mui/material/MenuItem";
import Stack from "@mui/material/Stack";
import TextField from "@mui/material/TextField";
import { RaisedCard } from "../../shell/RaisedCard";
import { DailyGoalRow } from "./DailyGoalRow";
import { FormRow, FormTable } from "./FormTable";
import { RepeatCountRow } from "./RepeatCountRow";
import { ThemeRow } from "./ThemeRow";
import type { SettingsForm } from "./useSettingsForm";
import { voiceLabel } from "./voiceLabel";

// The library directory (typed, or chosen with the shell's folder picker),
// the speech voice, the daily goal, the repeat count and the theme.
export function GeneralSettingsCard({ form }: { form: SettingsForm }) {
  const { edited, voices = [], defaultVoiceId, dailyGoal } = form;
  if (!edited || !dailyGoal) return null;
  return (
    <RaisedCard>
      <Box component="form" noValidate autoComplete="off" sx={{ minWidth: 600, width: "100%" }}>
        <CardHeader title="全体設定" />
        <FormTable>
          <FormRow label="ライブラリディレクトリ">
            <Stack direction="row" spacing={1} sx={{ alignItems: "center" }}>
              <TextField
                variant="outlined"
                fullWidth
                value={edited.libraryRootPath}
                onChange={(event) => form.setLibraryRootPath(event.target.value)}
                slotProps={{ htmlInput: { "aria-label": "ライブラリディレクトリ" } }}
              />
              <Button variant="contained" onClick={form.chooseLibraryRoot} sx={{ flexShrink: 0 }}>
                変更する
              </Button>
            </Stack>
          </FormRow>
          <FormRow label="読み上げの音声">
            <TextField
              select
              fullWidth
              value={edited.voiceId ?? ""}
              onChange={(event) => form.setVoiceId(event.target.value)}
              slotProps={{ htmlInput: { "aria-label": "読み上げの音声" } }}
            >
              {voices.map((voice) => (
                <MenuItem key={voice.id} value={voice.id}>
                  {voiceLabel(voice)}
                  {voice.id === defaultVoiceId && (
                    <Chip label="おすすめ" size="small" color="primary" sx={{ ml: 1 }} />
                  )}
                </MenuItem>
              ))}
            </TextField>
          </FormRow>
          <DailyGoalRow field={dailyGoal} />
          <RepeatCountRow />
          <ThemeRow />
        </FormTable>
      </Box>
    </RaisedCard>
  );
}
