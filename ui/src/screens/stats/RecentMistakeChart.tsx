import type { DailyMistakeCount } from "../../client/types";
import { DailyChartCard } from "./DailyChartCard";

// Mistakes per day, in orange.
export function RecentMistakeChart({ rows }: { rows: DailyMistakeCount[] }) {
  return (
    <DailyChartCard
      caption="直近のミスの数"
      rows={rows}
      series={[{ values: rows.map((row) => row.mistakeCount), color: "orange" }]}
    />
  );
}
