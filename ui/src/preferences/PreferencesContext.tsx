import {
  createContext,
  type ReactNode,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import { useClient } from "../client/ClientContext";
import { useLog } from "../client/LogContext";
import type { Preferences } from "../client/types";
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
  // Pauses between phrases on or off: applies at once, saved like the speed.
  setPhrasePauses: (on: boolean) => void;
  // Applies once saved; the promise is the save's result or failure.
  saveDailyGoal: (goal: number) => Promise<unknown>;
  saveRepeatCount: (count: number) => Promise<unknown>;
  load: () => Promise<void>;
}

const PreferencesContext = createContext<PreferencesValue | undefined>(undefined);

// The learner's preferences, read on first use and kept for the page's life.
export function usePreferences(): PreferencesValue {
  const value = useContext(PreferencesContext);
  if (!value) throw new Error("usePreferences needs a PreferencesProvider");
  const { load } = value;
  useEffect(() => void load(), [load]);
  return value;
}

// Holds the preferences for every screen. The file is read once, when a
// screen first asks; every write waits for that read, so that a change made
// before it ended is kept and the other preference is not overwritten with
// its default. Each write sends the whole record.
export function PreferencesProvider({ children }: { children: ReactNode }) {
  const client = useClient();
  const log = useLog();
  const [preferences, setPreferences] = useState(defaultPreferences);
  const [loaded, setLoaded] = useState(false);
  const latest = useRef(defaultPreferences);
  const reading = useRef<Promise<void>>(undefined);
  const rateChanged = useRef(false);
  const pausesChanged = useRef(false);

  const current = useCallback(() => latest.current, []);
  const store = useCallback((next: Preferences) => {
    latest.current = next;
    setPreferences(next);
  }, []);

  const load = useCallback(() => {
    reading.current ??= client
      .loadPreferences({})
      .then(
        ({ preferences: stored }) => {
          const read = usable(stored);
          if (rateChanged.current) read.playbackRate = latest.current.playbackRate;
          store(
            pausesChanged.current
              ? withListening(read, { phrasePauses: phrasePausesOn(latest.current) })
              : read,
          );
        },
        (error: unknown) => void log.error(error),
      )
      .finally(() => setLoaded(true));
    return reading.current;
  }, [client, log, store]);

  const setPlaybackRate = useCallback(
    (rate: number) => {
      if (rate === latest.current.playbackRate) return;
      rateChanged.current = true;
      store({ ...latest.current, playbackRate: rate });
      load()
        .then(() =>
          client.savePreferences({ preferences: { ...latest.current, playbackRate: rate } }),
        )
        .catch((error: unknown) => log.error(error));
    },
    [client, load, log, store],
  );

  const setPhrasePauses = useCallback(
    (on: boolean) => {
      if (on === phrasePausesOn(latest.current)) return;
      pausesChanged.current = true;
      store(withListening(latest.current, { phrasePauses: on }));
      load()
        .then(() =>
          client.savePreferences({
            preferences: withListening(latest.current, { phrasePauses: on }),
          }),
        )
        .catch((error: unknown) => log.error(error));
    },
    [client, load, log, store],
  );

  const saveRepeatCount = useCallback(
    (count: number) =>
      load()
        .then(() =>
          client.savePreferences({
            preferences: withListening(latest.current, { repeatCount: count }),
          }),
        )
        .then((result) => {
          store(withListening(latest.current, { repeatCount: count }));
          return result;
        }),
    [client, load, store],
  );

  const saveDailyGoal = useCallback(
    (goal: number) =>
      load()
        .then(() => client.savePreferences({ preferences: { ...latest.current, dailyGoal: goal } }))
        .then((result) => {
          store({ ...latest.current, dailyGoal: goal });
          return result;
        }),
    [client, load, store],
  );

  const value = useMemo<PreferencesValue>(
    () => ({
      preferences,
      loaded,
      current,
      setPlaybackRate,
      setPhrasePauses,
      saveDailyGoal,
      saveRepeatCount,
      load,
    }),
    [
      preferences,
      loaded,
      current,
      setPlaybackRate,
      setPhrasePauses,
      saveDailyGoal,
      saveRepeatCount,
      load,
    ],
  );
  return <PreferencesContext.Provider value={value}>{children}</PreferencesContext.Provider>;
}
