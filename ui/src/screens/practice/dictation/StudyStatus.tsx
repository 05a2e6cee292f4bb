import Box from "@mui/material/Box";
import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import { memo } from "react";
import { formatMinutesSeconds } from "../../../shell/format";
import { usePractice } from "../PracticeContext";
import type { ResultRecord } from "../PracticeState";
import { PhrasePausesSwitch } from "./PhrasePausesSwitch";
import { SpeedControl } from "./SpeedControl";
import { useStopwatch } from "./Stopwatch";
import type { Theme } from "@mui/material/styles";
import { statusColors } from "../../../shell/statusColors";

// The run's study time: the finished sentences plus the running one.
export function studyTimeMs(
  results: readonly ResultRecord[],
  stopwatch: { isRunning: boolean; sinceMs: number },
): number {
  const finished = results.reduce((sum, result) => sum + result.durationMs, 0);
  return finished + (stopwatch.isRunning ? stopwatch.sinceMs : 0);
}

const statusSx = {
  color: (theme: Theme) => statusColors(theme).muted,
  fontSize: "0.9rem",
} as const;

export interface StudyStatusProps {
  current: number;
  total: number;
  mistakeCount: number;
}

// The listening speed and pauses between phrases at the left; the sentence's mistakes, the study time
// and, at the right end, the progress through the run. Memoised: it redraws
// with the stopwatch, a mistake and the speed, not with every key.
export const StudyStatus = memo(function StudyStatus({
  current,
  total,
  mistakeCount,
}: StudyStatusProps) {
  const { results } = usePractice();
  const stopwatch = useStopwatch();
  return (
    <Stack direction="row" spacing={2} sx={{ mt: 3, alignItems: "center" }}>
      {/* Grows to push the other figures to the right end; the row's
          spacing overrides a child's own margins. */}
      <Box sx={{ flexGrow: 1, display: "flex", alignItems: "center" }}>
        <SpeedControl />
        <PhrasePausesSwitch />
      </Box>
      <Typography sx={statusSx}>{`ミス ${mistakeCount}`}</Typography>
      <Typography sx={statusSx}>
        {"学習時間 " + formatMinutesSeconds(studyTimeMs(results, stopwatch))}
      </Typography>
      <Typography sx={statusSx}>{`進捗 ${current}/${total}`}</Typography>
    </Stack>
  );
});
