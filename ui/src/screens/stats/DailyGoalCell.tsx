import Grid from "@mui/material/Grid";
import LinearProgress from "@mui/material/LinearProgress";
import Stack from "@mui/material/Stack";
import type { Theme } from "@mui/material/styles";
import Typography from "@mui/material/Typography";
import { liveFetchOptions, useStudyDayCounts } from "../../client/cachedQueries";
import { useLog } from "../../client/LogContext";
import { usePreferences } from "../../preferences/usePreferences";
import { goalPercent } from "../../preferences/dailyGoal";
import { formatYmd } from "../../shell/format";
import { RaisedCard } from "../../shell/RaisedCard";
import { fittedFontSize, fittingCellSx } from "./cellFit";

// The text breaks only at its spaces, so "今日の目標" stays on one line, with
// the figures below it when the cell is narrow; it is made smaller when even
// that line (5 em) would not fit.
const goalTextSx = ({ typography: { h5 } }: Theme) => ({
  textAlign: "center",
  wordBreak: "keep-all",
  fontSize: fittedFontSize(String(h5.fontSize), 5.25),
});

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
    <Grid size={2} sx={fittingCellSx}>
      <RaisedCard sx={{ p: 2 }}>
        <Stack spacing={2} sx={{ justifyContent: "center", height: "100%" }}>
          <Typography variant="h5" sx={goalTextSx}>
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
