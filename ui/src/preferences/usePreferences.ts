import { hashKey, type QueryClient, useQueryClient } from "@tanstack/react-query";
import { useCallback, useMemo, useSyncExternalStore } from "react";
import { type CachedRead, staticFetchOptions, useCachedRead } from "../client/cachedQueries";
import { type CachedWrite, useCachedWrite } from "../client/cachedWrites";
import { useClient } from "../client/ClientContext";
import { type Log, useLog } from "../client/LogContext";
import { methodQueryKey } from "../client/queryKeys";
import type { LoadPreferencesResponse, Preferences, SavePreferencesRequest } from "../client/types";
import { defaultDailyGoal, isDailyGoal } from "./dailyGoal";
import { phrasePausesOn, repeatCountOf, withListening } from "./listening";
import { defaultSpeed, nearestSpeed } from "./speed";

export const defaultPreferences: Preferences = {
  playbackRate: defaultSpeed,
  dailyGoal: defaultDailyGoal,
};

// A stored record as the interface uses it: the speed on one of its steps,
// an unusable goal or repeat count replaced by the default.
function usable(stored: Preferences): Preferences {
  return withListening(
    {
      playbackRate: nearestSpeed(stored.playbackRate),
      dailyGoal: isDailyGoal(stored.dailyGoal) ? stored.dailyGoal : defaultDailyGoal,
    },
    { phrasePauses: phrasePausesOn(stored), repeatCount: repeatCountOf(stored) },
  );
}

export interface PreferencesValue {
  preferences: Preferences;
  // The read has ended, with the stored record or, after a failure, the
  // defaults.
  loaded: boolean;
  // The preferences now, also in callbacks made before the next render.
  current: () => Preferences;
  // Applies at once and is saved in the background; a failed save keeps the
  // change for this session and is logged.
  setPlaybackRate: (rate: number) => void;
  // Pauses between phrases on or off: saved in the background like the
  // speed; applies at once when the read has ended, otherwise as it ends.
  setPhrasePauses: (on: boolean) => void;
  // Each applies once saved; the promise is the save's result or failure.
  saveDailyGoal: (goal: number) => Promise<unknown>;
  saveRepeatCount: (count: number) => Promise<unknown>;
}

const preferencesKey = methodQueryKey("loadPreferences", {});
const preferencesHash = hashKey(preferencesKey);

// The stored record, made usable. A failed read is logged and gives the
// defaults, which stay for the page's life. A speed chosen while the read
// ran is already in the cache, and is kept.
function preferencesRead(queryClient: QueryClient, log: Log): CachedRead<LoadPreferencesResponse> {
  return {
    queryKey: preferencesKey,
    fetch: (client) =>
      client.loadPreferences({}).then(
        ({ preferences: stored }) => withChosenSpeed(queryClient, usable(stored)),
        (error: unknown) => {
          log.error(error);
          return withChosenSpeed(queryClient, defaultPreferences);
        },
      ),
  };
}

function withChosenSpeed(queryClient: QueryClient, read: Preferences): LoadPreferencesResponse {
  const chosen = queryClient.getQueryData<LoadPreferencesResponse>(preferencesKey);
  return {
    preferences: chosen ? { ...read, playbackRate: chosen.preferences.playbackRate } : read,
  };
}

// The speed and the pauses switch are in the cache before they are saved.
const appliedWrite: CachedWrite<SavePreferencesRequest, unknown> = {
  write: (client, args) => client.savePreferences(args),
  written: () => undefined,
};

// The goal enters the cache once saved.
const goalWrite: CachedWrite<SavePreferencesRequest, unknown> = {
  write: (client, args) => client.savePreferences(args),
  written: (queryClient, { preferences: { dailyGoal } }) =>
    queryClient.setQueryData<LoadPreferencesResponse>(
      preferencesKey,
      (old) => old && { preferences: { ...old.preferences, dailyGoal } },
    ),
};

// So does the repeat count.
const repeatCountWrite: CachedWrite<SavePreferencesRequest, unknown> = {
  write: (client, args) => client.savePreferences(args),
  written: (queryClient, { preferences }) =>
    queryClient.setQueryData<LoadPreferencesResponse>(
      preferencesKey,
      (old) =>
        old && {
          preferences: withListening(old.preferences, { repeatCount: repeatCountOf(preferences) }),
        },
    ),
};

// The learner's preferences for every screen: read once a page, when a
// screen first asks. Every write waits for that read, so that a change made
// before it ended is kept and the other preference is not overwritten with
// its default. Each write sends the whole record.
export function usePreferences(): PreferencesValue {
  const client = useClient();
  const log = useLog();
  const queryClient = useQueryClient();
  const read = useMemo(() => preferencesRead(queryClient, log), [queryClient, log]);
  useCachedRead(read, staticFetchOptions);
  // The cached record as it stands, followed as the cache changes rather than
  // as the query's observer reports it a moment later: a speed chosen shows
  // in the very commit that chose it.
  const subscribe = useCallback(
    (changed: () => void) =>
      queryClient.getQueryCache().subscribe(({ query }) => {
        if (query.queryHash === preferencesHash) changed();
      }),
    [queryClient],
  );
  const readState = useCallback(
    () => queryClient.getQueryState<LoadPreferencesResponse>(preferencesKey),
    [queryClient],
  );
  const state = useSyncExternalStore(subscribe, readState, readState);
  const saveApplied = useCachedWrite(appliedWrite);
  const saveGoal = useCachedWrite(goalWrite);
  const saveRepeats = useCachedWrite(repeatCountWrite);

  const current = useCallback(
    () =>
      queryClient.getQueryData<LoadPreferencesResponse>(preferencesKey)?.preferences ??
      defaultPreferences,
    [queryClient],
  );

  // Settles once the read has ended, starting it if no screen has yet.
  const readEnded = useCallback((): Promise<unknown> => {
    const state = queryClient.getQueryState(preferencesKey);
    if (state?.status === "success" && state.fetchStatus === "idle") return Promise.resolve();
    return queryClient.fetchQuery({
      queryKey: preferencesKey,
      queryFn: () => read.fetch(client),
      staleTime: 0,
    });
  }, [client, queryClient, read]);

  const setPlaybackRate = useCallback(
    (rate: number) => {
      if (rate === current().playbackRate) return;
      const reading = readEnded();
      queryClient.setQueryData<LoadPreferencesResponse>(preferencesKey, {
        preferences: { ...current(), playbackRate: rate },
      });
      reading
        .then(() => saveApplied({ preferences: { ...current(), playbackRate: rate } }))
        .catch((error: unknown) => log.error(error));
    },
    [current, log, queryClient, readEnded, saveApplied],
  );

  const setPhrasePauses = useCallback(
    (on: boolean) => {
      const apply = () => {
        if (on === phrasePausesOn(current())) return;
        queryClient.setQueryData<LoadPreferencesResponse>(preferencesKey, {
          preferences: withListening(current(), { phrasePauses: on }),
        });
        saveApplied({ preferences: withListening(current(), { phrasePauses: on }) }).catch(
          (error: unknown) => log.error(error),
        );
      };
      // Unlike the speed, the switch is not kept over a read still running
      // (the stored record's own setting could not be told from a default).
      const state = queryClient.getQueryState(preferencesKey);
      if (state?.status === "success" && state.fetchStatus === "idle") apply();
      else
        readEnded()
          .then(apply)
          .catch((error: unknown) => log.error(error));
    },
    [current, log, queryClient, readEnded, saveApplied],
  );

  const saveDailyGoal = useCallback(
    (goal: number) =>
      readEnded().then(() => saveGoal({ preferences: { ...current(), dailyGoal: goal } })),
    [current, readEnded, saveGoal],
  );

  const saveRepeatCount = useCallback(
    (count: number) =>
      readEnded().then(() =>
        saveRepeats({ preferences: withListening(current(), { repeatCount: count }) }),
      ),
    [current, readEnded, saveRepeats],
  );

  const preferences = state?.data?.preferences ?? defaultPreferences;
  const loaded = state?.status === "success" && state.fetchStatus === "idle";
  return useMemo(
    () => ({
      preferences,
      loaded,
      current,
      setPlaybackRate,
      setPhrasePauses,
      saveDailyGoal,
      saveRepeatCount,
    }),
    [
      preferences,
      loaded,
      current,
      setPlaybackRate,
      setPhrasePauses,
      saveDailyGoal,
      saveRepeatCount,
    ],
  );
}
