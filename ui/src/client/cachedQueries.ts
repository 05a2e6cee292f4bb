import { QueryClient, useQuery, type UseQueryResult } from "@tanstack/react-query";
import type { Client } from "./Client";
import { useClient } from "./ClientContext";
import type {
  DailyMistakeCount,
  DiagnoseResponse,
  LoadLibraryFilesResponse,
  RecentMistakePosition,
  StudyDayCount,
  StudyLogDailySummary,
  StudyLogFileSummary,
  StudyLogSentenceSummary,
  TotalMistakeCount,
  TotalStudyLogSummary,
} from "./types";

// Refetch behaviour of one cached query, as the screens choose it.
export interface FetchOptions {
  staleTime?: number;
  refetchOnMount?: boolean | "always";
  refetchOnWindowFocus?: boolean | "always";
  refetchOnReconnect?: boolean | "always";
}

// Fetched once (a failure does not count as a result) and then reused.
export const staticFetchOptions: FetchOptions = {
  staleTime: Infinity,
  refetchOnMount: true,
  refetchOnWindowFocus: false,
  refetchOnReconnect: false,
};

// Refetched whenever a screen using it is shown, on focus and on reconnect;
// the cached result is shown meanwhile.
export const liveFetchOptions: FetchOptions = {
  staleTime: 0,
  refetchOnMount: "always",
  refetchOnWindowFocus: "always",
  refetchOnReconnect: "always",
};

// Results stay for the page's lifetime; nothing is retried in the background.
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: { queries: { gcTime: Infinity, retry: false } },
  });
}

function useCached<R, K extends readonly unknown[]>(
  queryKey: K,
  fetch: (client: Client, key: K) => Promise<R>,
  options: FetchOptions,
): UseQueryResult<R> {
  const client = useClient();
  return useQuery({
    queryKey,
    queryFn: ({ queryKey: key }) => fetch(client, key as unknown as K),
    ...options,
  });
}

export function useLibraryFiles(
  options: FetchOptions = staticFetchOptions,
): UseQueryResult<LoadLibraryFilesResponse> {
  return useCached(["load_data_file"] as const, (client) => client.loadLibraryFiles({}), options);
}

export function useStudyLogSentenceSummaries(
  relativePath: string,
  options: FetchOptions = staticFetchOptions,
): UseQueryResult<StudyLogSentenceSummary[]> {
  return useCached(
    ["fetch_study_log_by_sentence", relativePath] as const,
    (client, [, filePath]) => client.fetchStudyLogSentenceSummaries({ filePath }),
    options,
  );
}

export function useStudyLogFileSummary(
  relativePath: string,
  options: FetchOptions = staticFetchOptions,
): UseQueryResult<StudyLogFileSummary[]> {
  return useCached(
    ["fetch_study_log_file_summary", relativePath] as const,
    (client, [, filePath]) => client.fetchStudyLogFileSummary({ filePath }),
    options,
  );
}

export function useStudyLogFileSummaryDailyStack(
  relativePath: string,
  fromDate: string,
  toDate: string,
  options: FetchOptions = staticFetchOptions,
): UseQueryResult<StudyLogDailySummary[]> {
  return useCached(
    ["fetch_study_log_file_summary_daily_stack", relativePath, fromDate, toDate] as const,
    (client, [, filePath, from, to]) =>
      client.fetchStudyLogFileSummaryDailyStack({ filePath, fromDate: from, toDate: to }),
    options,
  );
}

export function useTotalStudyLogSummary(
  options: FetchOptions = staticFetchOptions,
): UseQueryResult<TotalStudyLogSummary[]> {
  return useCached(
    ["fetch_total_study_log_summary"] as const,
    (client) => client.fetchTotalStudyLogSummary({}),
    options,
  );
}

// The dates are deliberately not part of the key: one cache entry whatever
// the range, refreshed with the range of the render that fetches.
export function useStudyLogDailySummaries(
  fromDate: string,
  toDate: string,
  options: FetchOptions = staticFetchOptions,
): UseQueryResult<StudyLogDailySummary[]> {
  return useCached(
    ["fetch_study_log_daily_summaries"] as const,
    (client) => client.fetchStudyLogDailySummaries({ fromDate, toDate }),
    options,
  );
}

export function useTotalMistakeCount(
  options: FetchOptions = staticFetchOptions,
): UseQueryResult<TotalMistakeCount[]> {
  return useCached(
    ["fetch_total_mistake_count"] as const,
    (client) => client.fetchTotalMistakeCount({}),
    options,
  );
}

// Keyed like the daily summaries: one entry whatever the range.
export function useStudyLogDailyMistakeCounts(
  fromDate: string,
  toDate: string,
  options: FetchOptions = staticFetchOptions,
): UseQueryResult<DailyMistakeCount[]> {
  return useCached(
    ["fetch_study_log_daily_mistake_counts"] as const,
    (client) => client.fetchStudyLogDailyMistakeCounts({ fromDate, toDate }),
    options,
  );
}

// The diagnosis' key in the cache, which the version badge and the diagnosis
// screen share.
export const diagnoseQueryKey = ["diagnose"] as const;

export function useDiagnose(
  options: FetchOptions = staticFetchOptions,
): UseQueryResult<DiagnoseResponse> {
  return useCached(diagnoseQueryKey, (client) => client.diagnose({}), options);
}

export function useReturnError(
  options: FetchOptions = staticFetchOptions,
): UseQueryResult<unknown> {
  return useCached(["return_error"] as const, (client) => client.returnError({}), options);
}

export function useStudyDayCounts(
  options: FetchOptions = staticFetchOptions,
): UseQueryResult<StudyDayCount[]> {
  return useCached(
    ["fetch_study_day_counts"] as const,
    (client) => client.fetchStudyDayCounts({}),
    options,
  );
}

// Keyed like the daily summaries: one entry whatever the first day.
export function useRecentMistakePositions(
  fromDate: string,
  options: FetchOptions = staticFetchOptions,
): UseQueryResult<RecentMistakePosition[]> {
  return useCached(
    ["fetch_recent_mistake_positions"] as const,
    (client) => client.fetchRecentMistakePositions({ fromDate }),
    options,
  );
}
