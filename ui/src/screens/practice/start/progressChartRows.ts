import type { StudyLogDailySummary } from "../../../client/types";

// The daily stack arrives newest day first; the chart runs from the oldest
// day at the left to today at the right.
export function oldestFirst(rows: readonly StudyLogDailySummary[]): StudyLogDailySummary[] {
  return [...rows].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}
