import Grid from "@mui/material/Grid";
import {
  liveFetchOptions,
  useStudyLogDailyMistakeCounts,
  useStudyLogDailySummaries,
  useTotalMistakeCount,
  useTotalStudyLogSummary,
} from "../../client/cachedQueries";
import { useLog } from "../../client/LogContext";
import { TitledPage } from "../../shell/TitledPage";
import { recentDateRange } from "../../shell/recentDateRange";
import { recentChartRows, wholeMinutes } from "./dailyRows";
import { RecentMistakeChart } from "./RecentMistakeChart";
import { RecentStudyCountChart } from "./RecentStudyCountChart";
import { RecentStudyMinutesChart } from "./RecentStudyMinutesChart";
import { StudyHabitCells } from "./StudyHabitCells";
import { TotalCell } from "./TotalCell";
import { WeakWordsCell } from "./WeakWordsCell";

// The learner's record across all libraries: the last seven days, the
// lifetime totals with the mistakes, and the mistakes of the last seven days
// below them; refreshed each time the screen is shown and on focus. Each
// section appears once its data has arrived.
export function StatisticsScreen() {
  const log = useLog();
  const totals = useTotalStudyLogSummary(liveFetchOptions);
  const { fromDate, toDate } = recentDateRange(new Date());
  const daily = useStudyLogDailySummaries(fromDate, toDate, liveFetchOptions);
  const mistakeTotal = useTotalMistakeCount(liveFetchOptions);
  const dailyMistakes = useStudyLogDailyMistakeCounts(fromDate, toDate, liveFetchOptions);
  if (totals.error) throw log.error(totals.error);
  if (daily.error) throw log.error(daily.error);
  if (mistakeTotal.error) throw log.error(mistakeTotal.error);
  if (dailyMistakes.error) throw log.error(dailyMistakes.error);

  const chartRows = daily.data && recentChartRows(daily.data);
  const mistakeRows = dailyMistakes.data && recentChartRows(dailyMistakes.data);
  const total = totals.data?.[0];
  const mistakes = mistakeTotal.data?.[0];
  const chartCell = { xs: 12, md: 6 };
  return (
    <TitledPage title="成績表">
      <Grid container columns={12} rowSpacing={1} columnSpacing={0}>
        {chartRows && (
          <>
            <Grid size={chartCell}>
              <RecentStudyCountChart rows={chartRows} />
            </Grid>
            <Grid size={chartCell}>
              <RecentStudyMinutesChart rows={chartRows} />
            </Grid>
          </>
        )}
        {total && (
          <>
            <TotalCell caption="学習した回数" value={total.sentenceCount} />
            <TotalCell caption="学習した日数" value={total.days} />
            <TotalCell caption="学習した時間(分)" value={wholeMinutes(total.durationMs)} />
          </>
        )}
        {mistakes && <TotalCell caption="ミスの数" value={mistakes.mistakeCount} />}
        <StudyHabitCells />
        <WeakWordsCell />
        {mistakeRows && (
          <Grid size={chartCell}>
            <RecentMistakeChart rows={mistakeRows} />
          </Grid>
        )}
      </Grid>
    </TitledPage>
  );
}
