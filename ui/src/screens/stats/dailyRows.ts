import type { StudyLogDailySummary } from "../../client/types";

// The rows the charts show: the seven newest (today and the six days before),
// oldest first. The query returns eight, newest first; the oldest is dropped.
export function recentChartRows<Row extends Pick<StudyLogDailySummary, "date">>(
  rows: readonly Row[],
): Row[] {
  return rows.slice(0, 7).sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

// Whole minutes of a duration, rounded down.
export function wholeMinutes(durationMs: number): number {
  return Math.floor(durationMs / 1000 / 60);
}
