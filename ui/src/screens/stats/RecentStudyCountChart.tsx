import type { StudyLogDailySummary } from "../../client/types";
import { DailyChartCard } from "./DailyChartCard";

// Records per day: those made without help in green, with help in orange above.
export function RecentStudyCountChart({ rows }: { rows: StudyLogDailySummary[] }) {
  return (
    <DailyChartCard
      caption="直近の学習数"
      rows={rows}
      series={[
        { values: rows.map((row) => row.completedSentenceCount), color: "green" },
        { values: rows.map((row) => row.studyingSentenceCount), color: "orange" },
      ]}
    />
  );
}
