import { useCallback, useMemo, useRef, useState } from "react";
import type { LibraryWithMeta, SentenceInfo } from "../../client/types";
import { useLog } from "../../client/LogContext";
import { emptyLibraryWithMeta, type PracticeContextValue } from "./PracticeContext";
import type { PracticeOutcome, PracticeState, ResultRecord } from "./PracticeState";
import type { PhraseRange } from "./phrase";

// Holds one run's state and offers its operations. Operations are applied to
// the latest state at once (key presses arrive one at a time, each against
// the state the previous one left), outside React's updater so that a
// playback is requested exactly once. A refused operation is logged and
// changes nothing.
export function usePracticeRun(
  initial: () => PracticeState,
): [PracticeContextValue, (library: LibraryWithMeta) => void] {
  const log = useLog();
  const [state, setState] = useState(initial);
  const latest = useRef(state);

  const store = useCallback((next: PracticeState) => {
    latest.current = next;
    setState(next);
  }, []);

  const apply = useCallback(
    (operation: (current: PracticeState) => PracticeOutcome | PracticeState) => {
      const outcome = operation(latest.current);
      if (!("ok" in outcome)) store(outcome);
      else if (outcome.ok) store(outcome.state);
      else log.error(new Error(outcome.error));
    },
    [log, store],
  );

  const operations = useMemo(
    () => ({
      start: (sentences: readonly SentenceInfo[]) => apply((s) => s.start(sentences)),
      next: () => apply((s) => s.nextSentence()),
      goResult: () => apply((s) => s.goResult()),
      reset: () => apply((s) => s.reset()),
      pushResult: (record: ResultRecord) => apply((s) => s.pushResult(record)),
      addDictionaryWord: (word: string) => apply((s) => s.addDictionaryWord(word)),
      playAudio: () => apply((s) => s.play()),
      playPhrase: (phrase: PhraseRange) => apply((s) => s.playPhrase(phrase)),
    }),
    [apply],
  );

  const setLibrary = useCallback(
    (library: LibraryWithMeta) => apply((s) => s.setLibraryWithMeta(library)),
    [apply],
  );

  const value = useMemo<PracticeContextValue>(
    () => ({
      status: state.status,
      libraryWithMeta: state.libraryWithMeta ?? emptyLibraryWithMeta,
      sentences: state.sentences,
      idx: state.idx,
      currentSentence: state.currentSentence,
      results: state.results,
      dictionaryWords: state.dictionaryWords,
      ...operations,
    }),
    [state, operations],
  );
  return [value, setLibrary];
}
