import { hashKey, type QueryClient, useQueryClient } from "@tanstack/react-query";
import { useCallback, useMemo, useSyncExternalStore } from "react";
import { type CachedRead, staticFetchOptions, useCachedRead } from "../client/cachedQueries";
import { type CachedWrite, useCachedWrite } from "../client/cachedWrites";
import { useClient } from "../client/ClientContext";
import { type Log, useLog } from "../client/LogContext";
import { methodQueryKey } from "../client/queryKeys";
import type {
  LoadPreferencesResponse,
  Preferences,
  SavePreferencesRequest,
  ThemeChoice,
} from "../client/types";
import { defaultDailyGoal, isDailyGoal } from "./dailyGoal";
import { phrasePausesOn, repeatCountOf, withListening } from "./listening";
import { defaultSpeed, nearestSpeed } from "./speed";
import { defaultTheme, usableTheme } from "./theme";
import { defaultZoom, usableZoom } from "./zoom";

export const defaultPreferences: Preferences = {
  playbackRate: defaultSpeed,
  dailyGoal: defaultDailyGoal,
};

// The zoom and the theme are left out of a record while they are the
// defaults, so that a record at the defaults is saved as it always was.
function withDefaultsLeftOut(record: Preferences): Preferences {
  const { zoom, theme, ...rest } = record;
  const usedZoom = usableZoom(zoom ?? defaultZoom);
  const usedTheme = usableTheme(theme ?? defaultTheme);
  return {
    ...rest,
    ...(usedZoom !== defaultZoom && { zoom: usedZoom }),
    ...(usedTheme !== defaultTheme && { theme: usedTheme }),
  };
}

// A stored record as the interface uses it: the speed on one of its steps,
// an unusable goal or repeat count replaced by the default, likewise the
// zoom and the theme.
function usable(stored: Preferences): Preferences {
  return withListening(
    withDefaultsLeftOut({
      playbackRate: nearestSpeed(stored.playbackRate),
      dailyGoal: isDailyGoal(stored.dailyGoal) ? stored.dailyGoal : defaultDailyGoal,
      zoom: stored.zoom,
      theme: stored.theme,
    }),
    { phrasePauses: phrasePausesOn(stored), repeatCount: repeatCountOf(stored) },
  );
}

// The preferences that apply at once and are saved in the background.
type InstantPreference = "playbackRate" | "zoom" | "theme";
const instantPreferences: readonly InstantPreference[] = ["playbackRate", "zoom", "theme"];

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
  // Likewise; the zoom is also applied to the window at once.
  setZoom: (zoom: number) => void;
  setTheme: (theme: ThemeChoice) => void;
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
// defaults, which stay for the page's life. A speed, zoom or theme chosen
// while the read ran is already in the cache, and is kept.
function preferencesRead(queryClient: QueryClient, log: Log): CachedRead<LoadPreferencesResponse> {
  return {
    queryKey: preferencesKey,
    fetch: (client) =>
      client.loadPreferences({}).then(
        ({ preferences: stored }) => withChosen(queryClient, usable(stored)),
        (error: unknown) => {
          log.error(error);
          return withChosen(queryClient, defaultPreferences);
        },
      ),
  };
}

// Before the read has ended, the cache holds the defaults with what the
// learner has chosen since. Setting a preference to the value it holds does
// nothing, so one that has left its default there is one the learner chose.
function withChosen(queryClient: QueryClient, read: Preferences): LoadPreferencesResponse {
  const chosen = queryClient.getQueryData<LoadPreferencesResponse>(preferencesKey)?.preferences;
  if (!chosen) return { preferences: read };
  const kept = instantPreferences.filter((key) => chosen[key] !== defaultPreferences[key]);
  return {
    preferences: withDefaultsLeftOut({
      ...read,
      ...Object.fromEntries(kept.map((key) => [key, chosen[key]])),
    }),
  };
}

// The speed, the zoom, the theme and the pauses switch are in the cache
// before they are saved.
const instantWrite: CachedWrite<SavePreferencesRequest, unknown> = {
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
  const saveInstant = useCachedWrite(instantWrite);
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

  // Applies one preference at once and saves the whole record once the read
  // has ended; false when it holds that value already.
  const setAtOnce = useCallback(
    <K extends InstantPreference>(key: K, value: Preferences[K]): boolean => {
      const next = withDefaultsLeftOut({ ...current(), [key]: value });
      if (next[key] === current()[key]) return false;
      const reading = readEnded();
      queryClient.setQueryData<LoadPreferencesResponse>(preferencesKey, { preferences: next });
      reading
        .then(() =>
          saveInstant({ preferences: withDefaultsLeftOut({ ...current(), [key]: value }) }),
        )
        .catch((error: unknown) => log.error(error));
      return true;
    },
    [current, log, queryClient, readEnded, saveInstant],
  );

  const setPhrasePauses = useCallback(
    (on: boolean) => {
      const apply = () => {
        if (on === phrasePausesOn(current())) return;
        queryClient.setQueryData<LoadPreferencesResponse>(preferencesKey, {
          preferences: withListening(current(), { phrasePauses: on }),
        });
        saveInstant({ preferences: withListening(current(), { phrasePauses: on }) }).catch(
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
    [current, log, queryClient, readEnded, saveInstant],
  );

  const setPlaybackRate = useCallback(
    (rate: number) => void setAtOnce("playbackRate", rate),
    [setAtOnce],
  );
  const setZoom = useCallback(
    (zoom: number) => {
      if (!setAtOnce("zoom", zoom)) return;
      client.setZoom({ zoom: usableZoom(zoom) }).catch((error: unknown) => log.error(error));
    },
    [client, log, setAtOnce],
  );
  const setTheme = useCallback((theme: ThemeChoice) => void setAtOnce("theme", theme), [setAtOnce]);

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
      setZoom,
      setTheme,
      setPhrasePauses,
      saveDailyGoal,
      saveRepeatCount,
    }),
    [
      preferences,
      loaded,
      current,
      setPlaybackRate,
      setZoom,
      setTheme,
      setPhrasePauses,
      saveDailyGoal,
      saveRepeatCount,
    ],
  );
}
