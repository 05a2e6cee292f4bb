import { BarChart } from "@mui/x-charts/BarChart";
import { chartLocaleText } from "./chartLocaleText";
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

// The top of the value axis: the given one, else the data's own scale. Days
// without anything at all would give the axis no extent (its only tick then
// reads "0.000000"), so such a chart is drawn up to 1.
export function valueAxisTop(series: readonly DailyBarSeries[], max?: number): number | undefined {
  if (max !== undefined && max > 0) return max;
  const allZero = series.every(({ values }) => values.every((value) => value === 0));
  return allZero ? 1 : undefined;
}

// A 400 px wide stacked daily bar chart without series labels or legend. The
// plot sits 10 px below the top and 10 px from the right; the day labels take
// the 30 px below it and the value labels the 40 px at its left. The values
// are whole counts, so the value axis has no ticks between whole numbers.
export function DailyBarChart({ days, series, height, max }: DailyBarChartProps) {
  return (
    <BarChart
      width={400}
      height={height}
      margin={{ top: 10, right: 10, bottom: 0, left: 0 }}
      xAxis={[{ scaleType: "band", data: days.map((day) => dayLabel(day)), height: 30 }]}
      yAxis={[{ width: 40, min: 0, max: valueAxisTop(series, max), tickMinStep: 1 }]}
      series={series.map(({ values, color }) => ({ data: values, color, stack: "day" }))}
      hideLegend
      localeText={chartLocaleText}
    />
  );
}
