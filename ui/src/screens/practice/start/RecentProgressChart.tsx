import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import { liveFetchOptions, useStudyLogFileSummaryDailyStack } from "../../../client/cachedQueries";
import type { LibraryWithMeta } from "../../../client/types";
import { DailyBarChart } from "../../../shell/DailyBarChart";
import { oldestFirst } from "./progressChartRows";
import { recentDateRange } from "../../../shell/recentDateRange";
import { statusColors, useStatusColors } from "../../../shell/statusColors";

// The library's progress over the last days: per day, the sentences finished
// without help (green) and with help (orange) as they stood that evening, on
// an axis up to the library's size.
export function RecentProgressChart({ libraryWithMeta }: { libraryWithMeta: LibraryWithMeta }) {
  const colors = useStatusColors();
  const { fromDate, toDate } = recentDateRange(new Date());
  const { data, error } = useStudyLogFileSummaryDailyStack(
    libraryWithMeta.relativePath,
    fromDate,
    toDate,
    // The start screen fetched this key just before showing the chart; the
    // chart shares that request instead of asking again on mount.
    { ...liveFetchOptions, refetchOnMount: false },
  );
  if (error) throw error;
  if (!data) return null;
  const rows = oldestFirst(data);

  return (
    <Stack sx={{ alignItems: "center" }}>
      <DailyBarChart
        days={rows.map((row) => row.date)}
        series={[
          { values: rows.map((row) => row.completedSentenceCount), color: colors.done },
          { values: rows.map((row) => row.studyingSentenceCount), color: colors.studying },
        ]}
        height={290}
        max={libraryWithMeta.library.sentenceInfos.length}
      />
      <Typography variant="body1" sx={{ color: (theme) => statusColors(theme).muted }}>
        進捗
      </Typography>
    </Stack>
  );
}
