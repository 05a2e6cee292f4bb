import { addDays, formatYmd } from "./format";

// The days the recent-progress charts cover: from seven days (7 × 24 hours)
// before `now` to today, both as local calendar dates. The daily queries
// return one row per day of it, eight in all.
export function recentDateRange(now: Date): { fromDate: string; toDate: string } {
  return { fromDate: formatYmd(addDays(now, -7)), toDate: formatYmd(now) };
}
