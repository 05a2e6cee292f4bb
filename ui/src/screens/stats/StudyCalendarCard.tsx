import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import { lazy, Suspense } from "react";
import type { Activity } from "react-activity-calendar";
import { RaisedCard } from "../../shell/RaisedCard";
import { statusColors } from "../../shell/statusColors";

// Loaded on first use, like the charts, so that the calendar package need
// not be part of the start-up bundle.
const StudyCalendar = lazy(() =>
  import("./StudyCalendar").then((module) => ({ default: module.StudyCalendar })),
);

export interface StudyCalendarCardProps {
  days: Activity[];
  streak: number;
}

// The study calendar of the last 53 weeks under the current run of
// consecutive study days.
export function StudyCalendarCard({ days, streak }: StudyCalendarCardProps) {
  return (
    <RaisedCard sx={{ p: 2 }}>
      <Stack spacing={1} sx={{ alignItems: "center" }}>
        <Typography variant="h5">{`連続 ${streak} 日`}</Typography>
        <Suspense fallback={null}>
          <StudyCalendar days={days} />
        </Suspense>
        <Typography variant="body1" sx={{ color: (theme) => statusColors(theme).muted }}>
          学習カレンダー
        </Typography>
      </Stack>
    </RaisedCard>
  );
}
