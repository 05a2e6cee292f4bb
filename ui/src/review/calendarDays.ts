import type { Activity } from "react-activity-calendar";
import type { StudyDayCount } from "../client/types";
import { formatYmd } from "../shell/format";

// The calendar covers the last 53 weeks, today included.
export const CALENDAR_DAYS = 53 * 7;
// Colour steps above "no study"; the last is reached at the daily goal.
export const CALENDAR_LEVELS = 4;

// The calendar's days from 53 weeks back to today: one entry per day with
// study, and empty entries on the first and last day so that the calendar
// spans the whole range. A day's shade grows with its share of the goal.
export function calendarDays(
  dayCounts: readonly StudyDayCount[],
  now: Date,
  goal: number,
): Activity[] {
  const first = formatYmd(
    new Date(now.getFullYear(), now.getMonth(), now.getDate() - CALENDAR_DAYS + 1),
  );
  const today = formatYmd(now);
  const level = (count: number) =>
    count <= 0 ? 0 : Math.min(CALENDAR_LEVELS, Math.ceil((count / goal) * CALENDAR_LEVELS));
  const studied = dayCounts
    .filter(({ date }) => date >= first && date <= today)
    .map(({ date, sentenceCount }) => ({
      date,
      count: sentenceCount,
      level: level(sentenceCount),
    }));
  return [
    ...(studied[0]?.date === first ? [] : [{ date: first, count: 0, level: 0 }]),
    ...studied,
    ...(studied.at(-1)?.date === today ? [] : [{ date: today, count: 0, level: 0 }]),
  ];
}
