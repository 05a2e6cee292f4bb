import { useMemo } from "react";
import {
  liveFetchOptions,
  useLibraryFiles,
  useRecentMistakePositions,
} from "../client/cachedQueries";
import type { Loaded } from "./useDueSentences";
import {
  countWeakWords,
  sentenceMistakes,
  type WeakWord,
  WEAK_WORD_LIMIT,
  weakWordsFromDate,
} from "./weakWords";

// The words most often mistyped in the last days across all libraries, most
// frequent first; fetched afresh each time a screen showing them is shown
// and on focus.
export function useWeakWords(): Loaded<WeakWord[]> {
  const libraries = useLibraryFiles();
  const mistakes = useRecentMistakePositions(weakWordsFromDate(new Date()), liveFetchOptions);
  const data = useMemo(
    () =>
      libraries.data &&
      mistakes.data &&
      countWeakWords(
        sentenceMistakes(mistakes.data, libraries.data.libraryWithMetas),
        WEAK_WORD_LIMIT,
      ),
    [libraries.data, mistakes.data],
  );
  return { data, error: libraries.error ?? mistakes.error ?? undefined };
}
