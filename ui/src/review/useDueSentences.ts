import { useMemo } from "react";
import { liveFetchOptions, useLibraryFiles, useReviewRecords } from "../client/cachedQueries";
import type { LibraryWithMeta, SentenceInfo } from "../client/types";
import { dueCountAcrossLibraries, dueSentencesOfLibrary } from "./schedule";

export interface Loaded<T> {
  data?: T;
  error?: unknown;
}

// The library's due sentences, most overdue first, judged at the time the
// study records arrived (they are fetched afresh each time a screen showing
// them is shown and on focus).
export function useDueSentences(library: LibraryWithMeta): Loaded<SentenceInfo[]> {
  const records = useReviewRecords(liveFetchOptions);
  const data = useMemo(
    () => records.data && dueSentencesOfLibrary(library, records.data, records.dataUpdatedAt),
    [library, records.data, records.dataUpdatedAt],
  );
  return { data, error: records.error ?? undefined };
}

// How many sentences are due across all libraries.
export function useDueCountAcrossLibraries(): Loaded<number> {
  const libraries = useLibraryFiles();
  const records = useReviewRecords(liveFetchOptions);
  const data = useMemo(
    () =>
      libraries.data &&
      records.data &&
      dueCountAcrossLibraries(libraries.data.libraryWithMetas, records.data, records.dataUpdatedAt),
    [libraries.data, records.data, records.dataUpdatedAt],
  );
  return { data, error: libraries.error ?? records.error ?? undefined };
}
