import type { StudyLogDailySummary } from "../../client/types";
import { DailyChartCard } from "./DailyChartCard";
import { wholeMinutes } from "./dailyRows";

// Whole minutes of study per day, in green.
export function RecentStudyMinutesChart({ rows }: { rows: StudyLogDailySummary[] }) {
  return (
    <DailyChartCard
      caption="直近の学習時間(分)"
      rows={rows}
      series={[{ values: rows.map((row) => wholeMinutes(row.durationMs)), color: "green" }]}
    />
  );
}
