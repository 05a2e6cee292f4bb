import {
  liveFetchOptions,
  useStudyLogFileSummary,
  useStudyLogFileSummaryDailyStack,
  useStudyLogSentenceSummaries,
} from "../../../client/cachedQueries";
import { useLog } from "../../../client/LogContext";
import type { SentenceInfo } from "../../../client/types";
import { CenteredBox } from "../../../shell/CenteredBox";
import { useDueSentences } from "../../../review/useDueSentences";
import { usePractice } from "../PracticeContext";
import { PracticeStartPanel } from "./PracticeStartPanel";
import { recentDateRange } from "../../../shell/recentDateRange";
import {
  randomSentences,
  RUN_SIZE,
  runSize,
  unstudiedCount,
  unstudiedSentences,
  weakSentences,
} from "./sentenceChoices";

// The start of a run: the library's figures, read afresh from the study log
// each time the panel is shown, the four ways to choose the sentences and the
// review of those that are due.
export function PracticeStartScreen() {
  const { libraryWithMeta, start } = usePractice();
  const log = useLog();
  const path = libraryWithMeta.relativePath;
  const { fromDate, toDate } = recentDateRange(new Date());
  const fileSummary = useStudyLogFileSummary(path, liveFetchOptions);
  const sentenceSummaries = useStudyLogSentenceSummaries(path, liveFetchOptions);
  const dailyStack = useStudyLogFileSummaryDailyStack(path, fromDate, toDate, liveFetchOptions);
  const due = useDueSentences(libraryWithMeta);

  const error = fileSummary.error ?? sentenceSummaries.error ?? dailyStack.error ?? due.error;
  if (error) throw log.error(error);
  if (!fileSummary.data || !sentenceSummaries.data || !dailyStack.data || !due.data) return null;
  const dueSentences = due.data;

  const sentences = libraryWithMeta.library.sentenceInfos;
  const summaries = sentenceSummaries.data;
  const counts = {
    totalCnt: sentences.length,
    completedCnt: fileSummary.data[0]?.completedSentenceCount ?? 0,
    studyingCnt: fileSummary.data[0]?.studyingSentenceCount ?? 0,
  };
  // A choice that selects nothing (an empty library, say) starts nothing.
  const startWith = (chosen: SentenceInfo[]) => {
    if (chosen.length > 0) start(chosen);
  };

  return (
    <CenteredBox>
      <PracticeStartPanel
        {...counts}
        libraryWithMeta={libraryWithMeta}
        onInOrderFromFrontCliced={() => startWith([...sentences])}
        onNewClicked={() =>
          startWith(unstudiedSentences(sentences, summaries, runSize(unstudiedCount(counts))))
        }
        onStudyingClicked={() =>
          startWith(weakSentences(sentences, summaries, runSize(counts.studyingCnt)))
        }
        onRandomClicked={() => startWith(randomSentences(sentences))}
        reviewCnt={dueSentences.length}
        onReviewClicked={() => startWith(dueSentences.slice(0, RUN_SIZE))}
      />
    </CenteredBox>
  );
}
