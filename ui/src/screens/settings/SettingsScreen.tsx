import Button from "@mui/material/Button";
import CardHeader from "@mui/material/CardHeader";
import Grid from "@mui/material/Grid";
import Stack from "@mui/material/Stack";
import { useNavigate } from "react-router";
import { RaisedCard } from "../../shell/RaisedCard";
import { TitledPage } from "../../shell/TitledPage";
import { FormRow, FormTable } from "./FormTable";
import { GeneralSettingsCard } from "./GeneralSettingsCard";
import { useSettingsForm } from "./useSettingsForm";

// The library directory, the speech voice and the daily goal, saved together
// with "Save"; the way to the environment details. Shows nothing until the
// settings and the preferences have been read.
export function SettingsScreen() {
  const form = useSettingsForm();
  const navigate = useNavigate();
  if (!form.edited || !form.dailyGoal) return null;
  return (
    <TitledPage title="設定">
      <Grid container rowSpacing={1}>
        <Grid size={12}>
          <GeneralSettingsCard form={form} />
        </Grid>
        <Grid size={12}>
          <RaisedCard>
            <CardHeader title="その他" />
            <FormTable>
              <FormRow label="環境の詳細">
                <Button variant="outlined" fullWidth onClick={() => void navigate("/diagnosis")}>
                  詳細を表示する
                </Button>
              </FormRow>
            </FormTable>
          </RaisedCard>
        </Grid>
        <Grid size={12}>
          <Stack direction="row" spacing={2} sx={{ mt: 2 }}>
            <Button variant="outlined" fullWidth onClick={() => void navigate("/")}>
              Back
            </Button>
            <Button variant="contained" fullWidth disabled={!form.canSave} onClick={form.save}>
              Save
            </Button>
          </Stack>
        </Grid>
      </Grid>
    </TitledPage>
  );
}
