import type { DailyMistakeCount } from "../../client/types";
import { DailyChartCard } from "./DailyChartCard";
import { useStatusColors } from "../../shell/statusColors";

// Mistakes per day, in orange.
export function RecentMistakeChart({ rows }: { rows: DailyMistakeCount[] }) {
  const colors = useStatusColors();
  return (
    <DailyChartCard
      caption="直近のミスの数"
      rows={rows}
      series={[{ values: rows.map((row) => row.mistakeCount), color: colors.studying }]}
    />
  );
}
