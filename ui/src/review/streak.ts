import { formatYmd } from "../shell/format";

// The local calendar day `n` days before `date`, counted by calendar dates so
// that a daylight-saving change cannot skip or repeat a day.
function daysBefore(date: Date, n: number): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() - n);
}

// The current run of consecutive days with study, ending today, or ending
// yesterday while today has no study yet (the run is not broken until the
// day is over). `studyDays` are local days written YYYY-MM-DD.
export function currentStreak(studyDays: Iterable<string>, now: Date): number {
  const days = new Set(studyDays);
  let offset = days.has(formatYmd(now)) ? 0 : 1;
  let streak = 0;
  while (days.has(formatYmd(daysBefore(now, offset)))) {
    streak += 1;
    offset += 1;
  }
  return streak;
}
