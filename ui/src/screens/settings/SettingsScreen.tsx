import Button from "@mui/material/Button";
import CardHeader from "@mui/material/CardHeader";
import Grid from "@mui/material/Grid";
import Stack from "@mui/material/Stack";
import { useQueryClient } from "@tanstack/react-query";
import { type ReactNode, useState } from "react";
import { useNavigate } from "react-router";
import { useClient } from "../../client/ClientContext";
import { useLog } from "../../client/LogContext";
import { phrasePausesOn, repeatCountOf } from "../../preferences/listening";
import { usePreferences } from "../../preferences/usePreferences";
import { RaisedCard } from "../../shell/RaisedCard";
import { TitledPage } from "../../shell/TitledPage";
import { FormRow, FormTable } from "./FormTable";
import { GeneralSettingsCard } from "./GeneralSettingsCard";
import { StudyLogCard } from "./StudyLogCard";
import { useSettingsForm } from "./useSettingsForm";
import { type OfferedSettings, useStudyLogFiles } from "./useStudyLogFiles";

// The settings screen, read afresh after the learner takes the settings an
// imported file offered.
export function SettingsScreen() {
  const client = useClient();
  const log = useLog();
  const { setPlaybackRate, setPhrasePauses, saveDailyGoal, saveRepeatCount } = usePreferences();
  const queryClient = useQueryClient();
  const [generation, setGeneration] = useState(0);
  const files = useStudyLogFiles();
  const takeOffered = async ({ config, preferences }: OfferedSettings) => {
    try {
      if (config) await client.saveConfig({ config });
      if (preferences) {
        setPlaybackRate(preferences.playbackRate);
        setPhrasePauses(phrasePausesOn(preferences));
        await saveDailyGoal(preferences.dailyGoal);
        await saveRepeatCount(repeatCountOf(preferences));
      }
    } catch (failure) {
      log.error(failure);
    }
    files.dismissOffer();
    // The form reads the settings anew, not from the cache.
    await queryClient.invalidateQueries();
    setGeneration((n) => n + 1);
  };
  return (
    <SettingsForm
      key={generation}
      studyLog={
        <StudyLogCard files={files} onUseOffered={(offered) => void takeOffered(offered)} />
      }
    />
  );
}

// The library directory, the speech voice and the daily goal, saved together
// with "Save"; the study log's files; the way to the environment details.
// Shows nothing until the settings and the preferences have been read.
function SettingsForm({ studyLog }: { studyLog: ReactNode }) {
  const form = useSettingsForm();
  const navigate = useNavigate();
  if (!form.edited || !form.dailyGoal) return null;
  return (
    <TitledPage title="設定">
      <Grid container rowSpacing={1}>
        <Grid size={12}>
          <GeneralSettingsCard form={form} />
        </Grid>
        <Grid size={12}>{studyLog}</Grid>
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
