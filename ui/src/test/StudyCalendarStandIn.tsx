import type { Activity } from "react-activity-calendar";

// Lists the calendar's days, each with its date, level and count.
export function StudyCalendarStandIn({ data }: { data: Activity[] }) {
  return (
    <ol aria-label="study calendar">
      {data.map(({ date, count, level }) => (
        <li key={date} data-level={level}>{`${date}: ${count}`}</li>
      ))}
    </ol>
  );
}
