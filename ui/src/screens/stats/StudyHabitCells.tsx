import Grid from "@mui/material/Grid";
import { liveFetchOptions, useStudyDayCounts } from "../../client/cachedQueries";
import { useLog } from "../../client/LogContext";
import { usePreferences } from "../../preferences/usePreferences";
import { calendarDays } from "../../review/calendarDays";
import { currentStreak } from "../../review/streak";
import { useDueCountAcrossLibraries } from "../../review/useDueSentences";
import { DailyGoalCell } from "./DailyGoalCell";
import { StudyCalendarCard } from "./StudyCalendarCard";
import { TotalCell } from "./TotalCell";

// The cells added after the totals: the sentences due for review across all
// libraries, today's progress toward the daily goal, and the study calendar
// with the current run of study days. Each appears once its data has arrived.
export function StudyHabitCells() {
  const log = useLog();
  const due = useDueCountAcrossLibraries();
  const dayCounts = useStudyDayCounts(liveFetchOptions);
  // A calendar day's shade is full when it reached the daily goal.
  const { dailyGoal } = usePreferences().preferences;
  if (due.error) throw log.error(due.error);
  if (dayCounts.error) throw log.error(dayCounts.error);

  const now = new Date();
  return (
    <>
      {due.data !== undefined && <TotalCell caption="今日の復習" value={due.data} />}
      <DailyGoalCell />
      {dayCounts.data && (
        <Grid size={12}>
          <StudyCalendarCard
            days={calendarDays(dayCounts.data, now, dailyGoal)}
            streak={currentStreak(
              dayCounts.data.map(({ date }) => date),
              now,
            )}
          />
        </Grid>
      )}
    </>
  );
}
