import { type Activity, ActivityCalendar } from "react-activity-calendar";
import "react-activity-calendar/tooltips.css";
import { useTheme } from "@mui/material/styles";
import { useStatusColors } from "../../shell/statusColors";

const months = Array.from({ length: 12 }, (_, i) => `${i + 1}月`);
const weekdays = ["日", "月", "火", "水", "木", "金", "土"];

// The days of the last 53 weeks, shaded in the application's green by the
// number of finished sentences; hovering a day shows its date and count.
export function StudyCalendar({ days }: { days: Activity[] }) {
  const colors = useStatusColors();
  const mode = useTheme().palette.mode;
  return (
    <ActivityCalendar
      data={days}
      colorScheme={mode}
      theme={{
        light: [colors.calendarEmpty, colors.done],
        dark: [colors.calendarEmpty, colors.done],
      }}
      labels={{ months, weekdays, legend: { less: "少", more: "多" } }}
      showTotalCount={false}
      showWeekdayLabels={["mon", "wed", "fri"]}
      blockSize={11}
      fontSize={12}
      tooltips={{ activity: { text: ({ date, count }) => `${date}: ${count} 文` } }}
    />
  );
}
