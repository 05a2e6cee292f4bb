// Formatters shared by the practice, end and statistics screens.

const pad2 = (n: number) => String(n).padStart(2, "0");

// "mm:ss" of a duration; hours are dropped (3,725,000 ms give "02:05").
export function formatMinutesSeconds(ms: number): string {
  const seconds = Math.floor(ms / 1000);
  const minutes = Math.floor(seconds / 60) % 60;
  return `${pad2(minutes)}:${pad2(seconds % 60)}`;
}

// The local calendar date as YYYY-MM-DD.
export function formatYmd(date: Date): string {
  return `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

// The instant n × 24 hours later (n may be negative).
export function addDays(date: Date, n: number): Date {
  return new Date(date.getTime() + n * 24 * 60 * 60 * 1000);
}

// A chart label for a YYYY-MM-DD day, relative to the local date of `now`:
// "今日", "昨日", "5 日" within the current month, else "4 月 28 日".
export function dayLabel(day: string, now: Date = new Date()): string {
  const [year, month, date] = day.split("-").map(Number);
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1);
  const same = (d: Date) =>
    d.getFullYear() === year && d.getMonth() + 1 === month && d.getDate() === date;
  if (same(today)) return "今日";
  if (same(yesterday)) return "昨日";
  if (year === today.getFullYear() && month === today.getMonth() + 1) return `${date} 日`;
  return `${month} 月 ${date} 日`;
}
