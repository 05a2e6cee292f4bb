import type { StudyLogDailySummary } from "../../client/types";
import { DailyChartCard } from "./DailyChartCard";
import { useStatusColors } from "../../shell/statusColors";

// Records per day: those made without help in green, with help in orange above.
export function RecentStudyCountChart({ rows }: { rows: StudyLogDailySummary[] }) {
  const colors = useStatusColors();
  return (
    <DailyChartCard
      caption="直近の学習数"
      rows={rows}
      series={[
        { values: rows.map((row) => row.completedSentenceCount), color: colors.done },
        { values: rows.map((row) => row.studyingSentenceCount), color: colors.studying },
      ]}
    />
  );
}
