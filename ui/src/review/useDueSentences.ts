import { useMemo } from "react";
import {
  type CachedRead,
  liveFetchOptions,
  useCachedRead,
  useLibraryFiles,
} from "../client/cachedQueries";
import { methodQueryKey } from "../client/queryKeys";
import type { LibraryWithMeta, SentenceInfo } from "../client/types";
import { readDueTimes } from "./readDueTimes";
import { dueCountAcrossLibraries, dueSentencesOfLibrary, type DueTimes } from "./schedule";

export interface Loaded<T> {
  data?: T;
  error?: unknown;
}

// When every studied sentence of the libraries is next due, as the schedule
// makes it of the review records (and the log's signature): the cache keeps
// it under the records' key. The libraries are read once a page, so they
// need not be part of the key.
const dueTimesRead = (libraries: readonly LibraryWithMeta[] | undefined): CachedRead<DueTimes> => ({
  queryKey: methodQueryKey("fetchReviewRecords", {}),
  fetch: (client) => readDueTimes(client, libraries!),
});

// The due times: one entry shared by the library cards, the start panel and
// the statistics screen, read afresh each time a screen showing it is shown
// and on focus.
function useDueTimes() {
  const libraries = useLibraryFiles();
  const list = libraries.data?.libraryWithMetas;
  const dueTimes = useCachedRead(dueTimesRead(list), {
    ...liveFetchOptions,
    enabled: list !== undefined,
  });
  return { libraries: list, dueTimes, error: libraries.error ?? dueTimes.error ?? undefined };
}

// The library's due sentences, most overdue first, judged at the time the
// study log was read.
export function useDueSentences(library: LibraryWithMeta): Loaded<SentenceInfo[]> {
  const { dueTimes, error } = useDueTimes();
  const data = useMemo(
    () => dueTimes.data && dueSentencesOfLibrary(library, dueTimes.data, dueTimes.dataUpdatedAt),
    [library, dueTimes.data, dueTimes.dataUpdatedAt],
  );
  return { data, error };
}

// How many sentences are due across all libraries.
export function useDueCountAcrossLibraries(): Loaded<number> {
  const { libraries, dueTimes, error } = useDueTimes();
  const data = useMemo(
    () =>
      libraries &&
      dueTimes.data &&
      dueCountAcrossLibraries(libraries, dueTimes.data, dueTimes.dataUpdatedAt),
    [libraries, dueTimes.data, dueTimes.dataUpdatedAt],
  );
  return { data, error };
}
