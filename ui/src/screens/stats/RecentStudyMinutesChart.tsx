import type { StudyLogDailySummary } from "../../client/types";
import { DailyChartCard } from "./DailyChartCard";
import { wholeMinutes } from "./dailyRows";
import { useStatusColors } from "../../shell/statusColors";

// Whole minutes of study per day, in green.
export function RecentStudyMinutesChart({ rows }: { rows: StudyLogDailySummary[] }) {
  const colors = useStatusColors();
  return (
    <DailyChartCard
      caption="直近の学習時間(分)"
      rows={rows}
      series={[{ values: rows.map((row) => wholeMinutes(row.durationMs)), color: colors.done }]}
    />
  );
}
