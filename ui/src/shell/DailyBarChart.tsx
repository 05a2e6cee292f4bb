import { BarChart } from "@mui/x-charts/BarChart";
import { dayLabel } from "./format";

export interface DailyBarSeries {
  values: number[];
  color: string;
}

export interface DailyBarChartProps {
  // One band per day (YYYY-MM-DD), oldest first; the bands are labelled with dayLabel.
  days: string[];
  // Stacked on each other in one stack, the first at the bottom.
  series: DailyBarSeries[];
  height: number;
  // Top of the value axis; scaled to the data when absent.
  max?: number;
}

// A 400 px wide stacked daily bar chart without series labels or legend. The
// plot sits 10 px below the top and 10 px from the right; the day labels take
// the 30 px below it and the value labels the 40 px at its left.
export function DailyBarChart({ days, series, height, max }: DailyBarChartProps) {
  return (
    <BarChart
      width={400}
      height={height}
      margin={{ top: 10, right: 10, bottom: 0, left: 0 }}
      xAxis={[{ scaleType: "band", data: days.map((day) => dayLabel(day)), height: 30 }]}
      yAxis={[{ width: 40, min: 0, max }]}
      series={series.map(({ values, color }) => ({ data: values, color, stack: "day" }))}
      hideLegend
    />
  );
}
