import { type QueryKey, QueryClient, useQuery, type UseQueryResult } from "@tanstack/react-query";
import type { Client } from "./Client";
import { useClient } from "./ClientContext";
import type { MethodArgs, MethodName } from "./methodTable";
import { type CachedMethodName, methodQueryKey } from "./queryKeys";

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

// One read that the query cache keeps: its key and how the client fetches it.
export interface CachedRead<R> {
  queryKey: QueryKey;
  fetch: (client: Client) => Promise<R>;
}

export type MethodResult<M extends MethodName> = Awaited<ReturnType<Client[M]>>;

type CachedMethods = {
  [M in CachedMethodName]: (args: MethodArgs<M>) => Promise<MethodResult<M>>;
};

// A cached method's result for these arguments, under the key that the
// method table makes.
export function methodRead<M extends CachedMethodName>(
  method: M,
  args: MethodArgs<M>,
): CachedRead<MethodResult<M>> {
  return {
    queryKey: methodQueryKey(method, args),
    fetch: (client) => (client as unknown as Pick<CachedMethods, M>)[method](args),
  };
}

export interface ReadOptions extends FetchOptions {
  // False holds the read back (until what it needs is known).
  enabled?: boolean;
  // Reads again every so many milliseconds while enabled (a running job's
  // progress); absent or false: never on a timer.
  refetchInterval?: number | false;
}

// The one way the interface reads from the backend: a cached query.
export function useCachedRead<R>(read: CachedRead<R>, options: ReadOptions): UseQueryResult<R> {
  const client = useClient();
  return useQuery({ queryKey: read.queryKey, queryFn: () => read.fetch(client), ...options });
}

// A cached method's result, read through the cache.
export function useMethodQuery<M extends CachedMethodName>(
  method: M,
  args: MethodArgs<M>,
  options: ReadOptions = staticFetchOptions,
): UseQueryResult<MethodResult<M>> {
  return useCachedRead(methodRead(method, args), options);
}

export const useLibraryFiles = (options?: FetchOptions) =>
  useMethodQuery("loadLibraryFiles", {}, options);

export const useStudyLogSentenceSummaries = (filePath: string, options?: FetchOptions) =>
  useMethodQuery("fetchStudyLogSentenceSummaries", { filePath }, options);

export const useStudyLogFileSummary = (filePath: string, options?: FetchOptions) =>
  useMethodQuery("fetchStudyLogFileSummary", { filePath }, options);

export const useStudyLogFileSummaryDailyStack = (
  filePath: string,
  fromDate: string,
  toDate: string,
  options?: FetchOptions,
) => useMethodQuery("fetchStudyLogFileSummaryDailyStack", { filePath, fromDate, toDate }, options);

export const useTotalStudyLogSummary = (options?: FetchOptions) =>
  useMethodQuery("fetchTotalStudyLogSummary", {}, options);

export const useStudyLogDailySummaries = (
  fromDate: string,
  toDate: string,
  options?: FetchOptions,
) => useMethodQuery("fetchStudyLogDailySummaries", { fromDate, toDate }, options);

export const useTotalMistakeCount = (options?: FetchOptions) =>
  useMethodQuery("fetchTotalMistakeCount", {}, options);

export const useStudyLogDailyMistakeCounts = (
  fromDate: string,
  toDate: string,
  options?: FetchOptions,
) => useMethodQuery("fetchStudyLogDailyMistakeCounts", { fromDate, toDate }, options);

// The diagnosis' key in the cache, which the version badge and the diagnosis
// screen share, and which the start watches.
export const diagnoseQueryKey = methodQueryKey("diagnose", {});

export const useDiagnose = (options?: FetchOptions) => useMethodQuery("diagnose", {}, options);

export const useReturnError = (options?: FetchOptions) =>
  useMethodQuery("returnError", {}, options);

export const useStudyDayCounts = (options?: FetchOptions) =>
  useMethodQuery("fetchStudyDayCounts", {}, options);

export const useRecentMistakePositions = (fromDate: string, options?: FetchOptions) =>
  useMethodQuery("fetchRecentMistakePositions", { fromDate }, options);
