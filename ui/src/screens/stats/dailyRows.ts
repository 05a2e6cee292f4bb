import type { StudyLogDailySummary } from "../../client/types";
import { addDays, formatYmd } from "../../shell/format";

// The range the daily query covers: from seven days (7 × 24 hours) before
// `now` to today, both as local calendar dates.
export function recentDateRange(now: Date): { fromDate: string; toDate: string } {
  return { fromDate: formatYmd(addDays(now, -7)), toDate: formatYmd(now) };
}

// The rows the charts show: the seven newest (today and the six days before),
// oldest first. The query returns eight, newest first; the oldest is dropped.
export function recentChartRows(rows: readonly StudyLogDailySummary[]): StudyLogDailySummary[] {
  return rows.slice(0, 7).sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

// Whole minutes of a duration, rounded down.
export function wholeMinutes(durationMs: number): number {
  return Math.floor(durationMs / 1000 / 60);
}
