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
import type { Preferences, ThemeChoice } from "../client/types";
import { defaultDailyGoal, isDailyGoal } from "./dailyGoal";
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
// an unusable goal replaced by the default, likewise the zoom and the theme.
function usable(stored: Preferences): Preferences {
  return withDefaultsLeftOut({
    ...stored,
    playbackRate: nearestSpeed(stored.playbackRate),
    dailyGoal: isDailyGoal(stored.dailyGoal) ? stored.dailyGoal : defaultDailyGoal,
  });
}

// The preferences that apply at once and are saved in the background.
type InstantPreference = "playbackRate" | "zoom" | "theme";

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
  // Applies once saved; the promise is the save's result or failure.
  saveDailyGoal: (goal: number) => Promise<unknown>;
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
  // Preferences changed before the read ended: the read keeps them.
  const changedEarly = useRef(new Set<InstantPreference>());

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
          for (const key of changedEarly.current) delete read[key];
          const kept = Object.fromEntries(
            [...changedEarly.current].map((key) => [key, latest.current[key]]),
          );
          store(withDefaultsLeftOut({ ...read, ...kept }));
        },
        (error: unknown) => void log.error(error),
      )
      .finally(() => setLoaded(true));
    return reading.current;
  }, [client, log, store]);

  // Applies one preference at once and saves the whole record once the read
  // has ended; false when it holds that value already.
  const setAtOnce = useCallback(
    <K extends InstantPreference>(key: K, value: Preferences[K]) => {
      const next = withDefaultsLeftOut({ ...latest.current, [key]: value });
      if (next[key] === latest.current[key]) return false;
      changedEarly.current.add(key);
      store(next);
      load()
        .then(() =>
          client.savePreferences({
            preferences: withDefaultsLeftOut({ ...latest.current, [key]: value }),
          }),
        )
        .catch((error: unknown) => log.error(error));
      return true;
    },
    [client, load, log, store],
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
      setZoom,
      setTheme,
      saveDailyGoal,
      load,
    }),
    [preferences, loaded, current, setPlaybackRate, setZoom, setTheme, saveDailyGoal, load],
  );
  return <PreferencesContext.Provider value={value}>{children}</PreferencesContext.Provider>;
}
