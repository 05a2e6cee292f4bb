import { useNavigate } from "react-router";
import { liveFetchOptions, useStudyLogFileSummary } from "../../../client/cachedQueries";
import { useClient } from "../../../client/ClientContext";
import { useLog } from "../../../client/LogContext";
import type { SentenceInfo } from "../../../client/types";
import { CenteredBox } from "../../../shell/CenteredBox";
import { useSelectionLookup } from "../../../shell/useSelectionLookup";
import { usePractice } from "../PracticeContext";
import { useSentencePlayer } from "../useSentencePlayer";
import { achievement } from "./achievement";
import { PracticeEndPanel } from "./PracticeEndPanel";
import { resultRows } from "./resultRows";

// The end of a run: the run's results beside the library's achievement, read
// afresh from the study log each time the screen is shown.
export function PracticeEndScreen() {
  const { libraryWithMeta, results, dictionaryWords, reset } = usePractice();
  const client = useClient();
  const log = useLog();
  const navigate = useNavigate();
  const { playSentence } = useSentencePlayer();
  const summary = useStudyLogFileSummary(libraryWithMeta.relativePath, liveFetchOptions);
  // Here a selection is only looked up; the run's word list stays as it is.
  // A failed look-up has already been written to the console by the client.
  useSelectionLookup((text) => void client.searchInDictionary({ text }).catch(() => undefined));

  if (summary.error) throw log.error(summary.error);
  if (!summary.data) return null;

  const sentences = libraryWithMeta.library.sentenceInfos;
  const counts = summary.data[0];
  const play = (sentence: SentenceInfo) =>
    void playSentence(libraryWithMeta, sentence).catch(() => undefined);

  return (
    <CenteredBox>
      <PracticeEndPanel
        results={results}
        rows={resultRows(sentences, results)}
        dictionaryWords={dictionaryWords}
        achievement={achievement(
          sentences.length,
          counts?.completedSentenceCount ?? 0,
          counts?.studyingSentenceCount ?? 0,
        )}
        onPlay={play}
        onBackToTitle={reset}
        onShowStats={() => void navigate("/stats")}
      />
    </CenteredBox>
  );
}
