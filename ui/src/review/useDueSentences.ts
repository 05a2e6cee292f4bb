import { useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import { liveFetchOptions, useLibraryFiles } from "../client/cachedQueries";
import { useClient } from "../client/ClientContext";
import type { LibraryWithMeta, SentenceInfo } from "../client/types";
import { readDueTimes } from "./readDueTimes";
import { dueCountAcrossLibraries, dueSentencesOfLibrary } from "./schedule";

export interface Loaded<T> {
  data?: T;
  error?: unknown;
}

// When every studied sentence of the libraries is next due: one entry shared
// by the library cards, the start panel and the statistics screen, read
// afresh each time a screen showing it is shown and on focus. The libraries
// are read once a page, so they need not be part of the key.
function useDueTimes() {
  const client = useClient();
  const libraries = useLibraryFiles();
  const list = libraries.data?.libraryWithMetas;
  const dueTimes = useQuery({
    queryKey: ["review_due_times"],
    queryFn: () => readDueTimes(client, list!),
    enabled: list !== undefined,
    ...liveFetchOptions,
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
