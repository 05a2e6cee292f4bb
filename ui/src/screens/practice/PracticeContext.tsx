import { createContext, useContext } from "react";
import type { LibraryWithMeta, SentenceInfo } from "../../client/types";
import type { PracticeStatus, ResultRecord } from "./PracticeState";
import type { PhraseRange } from "./phrase";

// What the screens of a practice run read and do. Each operation applies
// the run's operation of the same meaning and keeps the new state.
export interface PracticeContextValue {
  status: PracticeStatus;
  libraryWithMeta: LibraryWithMeta;
  sentences: readonly SentenceInfo[];
  idx?: number;
  currentSentence?: SentenceInfo;
  results: readonly ResultRecord[];
  dictionaryWords: readonly string[];
  start: (sentences: readonly SentenceInfo[]) => void;
  next: () => void;
  goResult: () => void;
  reset: () => void;
  pushResult: (record: ResultRecord) => void;
  addDictionaryWord: (word: string) => void;
  playAudio: () => void;
  // Plays a phrase of the current sentence; without it the whole is played.
  playPhrase?: (phrase: PhraseRange) => void;
}

export const emptyLibraryWithMeta: LibraryWithMeta = {
  path: "",
  relativePath: "",
  filetype: "file",
  library: { title: "", description: "", sentenceInfos: [] },
};

const nothing = () => {};

// Without a provider: at the title, nothing to practise, and operations
// that do nothing.
export const defaultPracticeValue: PracticeContextValue = {
  status: "title",
  libraryWithMeta: emptyLibraryWithMeta,
  sentences: [],
  results: [],
  dictionaryWords: [],
  start: nothing,
  next: nothing,
  goResult: nothing,
  reset: nothing,
  pushResult: nothing,
  addDictionaryWord: nothing,
  playAudio: nothing,
};

export const PracticeContext = createContext<PracticeContextValue>(defaultPracticeValue);

export function usePractice(): PracticeContextValue {
  return useContext(PracticeContext);
}
