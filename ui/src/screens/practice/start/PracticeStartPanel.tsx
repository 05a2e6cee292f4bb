import Box from "@mui/material/Box";
import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import { lazy, Suspense } from "react";
import type { LibraryWithMeta } from "../../../client/types";
import { RaisedCard } from "../../../shell/RaisedCard";
import { StudyProgressBar } from "../../../shell/StudyProgressBar";
import type { StartCounts } from "./sentenceChoices";
import { StartChoiceButtons } from "./StartChoiceButtons";
import { type ReviewCount, type StartChoiceActions, startChoices } from "./startChoices";

// Loaded on first use, so that the chart package need not be part of the
// start-up bundle.
const RecentProgressChart = lazy(() =>
  import("./RecentProgressChart").then((module) => ({ default: module.RecentProgressChart })),
);

export interface PracticeStartPanelProps extends StartCounts, ReviewCount, StartChoiceActions {
  libraryWithMeta: LibraryWithMeta;
}

// The library with its recent progress and the ways to start a run, over a
// bar of its completed, studying and unstudied sentences.
export function PracticeStartPanel(props: PracticeStartPanelProps) {
  const { libraryWithMeta, totalCnt, completedCnt, studyingCnt } = props;
  const { title, description } = libraryWithMeta.library;
  return (
    <RaisedCard sx={{ pt: 3, overflow: "hidden" }}>
      <Box sx={{ px: 3 }}>
        <Typography variant="h4">{title}</Typography>
        <Stack direction="row" spacing={1}>
          <Typography variant="body1" sx={{ pt: 2, flexGrow: 1, alignSelf: "stretch" }}>
            {description}
          </Typography>
          <Suspense fallback={null}>
            <RecentProgressChart libraryWithMeta={libraryWithMeta} />
          </Suspense>
        </Stack>
        <StartChoiceButtons choices={startChoices(props, props)} />
      </Box>
      <StudyProgressBar
        greenCnt={completedCnt}
        orangeCnt={studyingCnt}
        grayCnt={totalCnt - studyingCnt - completedCnt}
        height="0.5rem"
      />
    </RaisedCard>
  );
}
