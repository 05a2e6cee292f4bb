import Box from "@mui/material/Box";
import Button from "@mui/material/Button";
import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import { lazy, Suspense } from "react";
import type { SentenceInfo } from "../../../client/types";
import { CountUpDuration, CountUpNumber } from "../../../shell/CountUp";
import { RaisedCard } from "../../../shell/RaisedCard";
import { StatCard } from "../../../shell/StatCard";
import { keyIs, useKeyHandlers } from "../../../shell/useKeyHandlers";
import type { ResultRecord } from "../PracticeState";
import type { Achievement } from "./achievement";
import type { ResultRowData } from "./resultRows";
import { ResultList } from "./ResultList";

// Loaded on first use, so that the chart package need not be part of the
// start-up bundle.
const AchievementDonut = lazy(() =>
  import("./AchievementDonut").then((module) => ({ default: module.AchievementDonut })),
);

export interface PracticeEndPanelProps {
  results: readonly ResultRecord[];
  rows: readonly ResultRowData[];
  dictionaryWords: readonly string[];
  achievement: Achievement;
  onPlay: (sentence: SentenceInfo) => void;
  onBackToTitle: () => void;
  onShowStats: () => void;
}

// The summary of a finished run: how much was done and in how long, the
// mistakes when there were any, the library's achievement, and the run's
// sentences. Enter goes back to the
// start panel and "s" to the statistics.
export function PracticeEndPanel(props: PracticeEndPanelProps) {
  const { results, achievement, onBackToTitle, onShowStats } = props;
  useKeyHandlers([
    { on: keyIs("Enter"), do: onBackToTitle },
    { on: keyIs("s"), do: onShowStats },
  ]);
  const durationMs = results.reduce((sum, result) => sum + result.durationMs, 0);
  const mistakeCount = results.reduce((sum, result) => sum + (result.mistakeCount ?? 0), 0);

  return (
    <RaisedCard sx={{ p: 3, maxWidth: "80%" }}>
      <Box sx={{ p: 3 }}>
        <Typography variant="h3" sx={{ textAlign: "center" }}>
          おつかれさまでした！
        </Typography>
        <Stack direction="row" spacing={3} sx={{ pt: 2, pb: 1 }}>
          <Stack spacing={1} sx={{ maxWidth: 250 }}>
            <CountUpNumber caption="今回学習した文章数" value={results.length} />
            <CountUpDuration caption="今回の学習時間" valueMs={durationMs} />
            {mistakeCount > 0 && <CountUpNumber caption="今回のミス" value={mistakeCount} />}
            <StatCard caption="達成率">
              <Box sx={{ pb: 2 }}>
                <Suspense fallback={<Box sx={{ width: 200, height: 200 }} />}>
                  <AchievementDonut achievement={achievement} />
                </Suspense>
              </Box>
            </StatCard>
          </Stack>
          <ResultList
            rows={props.rows}
            dictionaryWords={props.dictionaryWords}
            onPlay={props.onPlay}
          />
        </Stack>
        {/* Labels as written: the kit would upper-case "Enter". */}
        <Stack direction="row" spacing={1} sx={{ "& > button": { textTransform: "none" } }}>
          <Button variant="contained" fullWidth onClick={onBackToTitle}>
            タイトルに戻る (Enter)
          </Button>
          <Button variant="outlined" fullWidth onClick={onShowStats}>
            成績表を見る (S)
          </Button>
        </Stack>
      </Box>
    </RaisedCard>
  );
}
