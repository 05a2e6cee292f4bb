import Grid from "@mui/material/Grid";
import LinearProgress from "@mui/material/LinearProgress";
import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import { liveFetchOptions, useStudyDayCounts } from "../../client/cachedQueries";
import { useLog } from "../../client/LogContext";
import { usePreferences } from "../../preferences/PreferencesContext";
import { goalPercent } from "../../preferences/dailyGoal";
import { formatYmd } from "../../shell/format";
import { RaisedCard } from "../../shell/RaisedCard";

// Today's finished sentences against the daily goal, with a bar that is full
// at the goal. Today is the computer's local day, as the day counts are.
// Appears once the counts and the preferences have been read.
export function DailyGoalCell() {
  const log = useLog();
  const { preferences, loaded } = usePreferences();
  const dayCounts = useStudyDayCounts(liveFetchOptions);
  if (dayCounts.error) throw log.error(dayCounts.error);
  if (!dayCounts.data || !loaded) return null;

  const today = formatYmd(new Date());
  const done = dayCounts.data.find(({ date }) => date === today)?.sentenceCount ?? 0;
  const goal = preferences.dailyGoal;
  return (
    <Grid size={4}>
      <RaisedCard sx={{ p: 2, height: "100%" }}>
        <Stack spacing={2} sx={{ justifyContent: "center", height: "100%" }}>
          <Typography variant="h5" sx={{ textAlign: "center" }}>
            {"今日の目標 " + done + " / " + goal}
          </Typography>
          <LinearProgress
            variant="determinate"
            value={goalPercent(done, goal)}
            aria-label="今日の目標"
            sx={{ height: 8, borderRadius: 4 }}
          />
        </Stack>
      </RaisedCard>
    </Grid>
  );
}
