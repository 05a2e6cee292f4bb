import { useCallback, useMemo, useState } from "react";
import {
  type CachedRead,
  type FetchOptions,
  methodRead,
  useCachedRead,
} from "../../client/cachedQueries";
import { saveConfigWrite, useCachedWrite } from "../../client/cachedWrites";
import { pickFolder } from "../../client/folderDialog";
import { type Log, useLog } from "../../client/LogContext";
import type { Config, Voice } from "../../client/types";
import { type DailyGoalField, useDailyGoalField } from "./useDailyGoalField";

// A voice id that is missing, null or empty means the system's default voice.
const sameVoice = (a: Config["voiceId"], b: Config["voiceId"]) => (a || null) === (b || null);

export function settingsChanged(saved: Config, edited: Config): boolean {
  return (
    saved.libraryRootPath !== edited.libraryRootPath || !sameVoice(saved.voiceId, edited.voiceId)
  );
}

export interface SettingsForm {
  edited?: Config;
  voices?: Voice[];
  // The voice that speaks while none is chosen, marked as recommended.
  defaultVoiceId?: string | null;
  dailyGoal?: DailyGoalField;
  changed: boolean;
  // Something changed and every field holds a value it accepts.
  canSave: boolean;
  setLibraryRootPath(path: string): void;
  setVoiceId(voiceId: string): void;
  chooseLibraryRoot(): void;
  save(): void;
}

// Read afresh each time the screen is shown, and only then: the form is not
// replaced under the learner's hands.
const settingsFetchOptions: FetchOptions = {
  staleTime: 0,
  refetchOnMount: "always",
  refetchOnWindowFocus: false,
  refetchOnReconnect: false,
};

// A read whose failure, and if `logResult` its result, reach the log sink.
function logged<R>(read: CachedRead<R>, log: Log, logResult: boolean): CachedRead<R> {
  return {
    queryKey: read.queryKey,
    fetch: (client) =>
      read.fetch(client).then(
        (result) => (logResult ? log.info(result) : result),
        (error: unknown) => Promise.reject(log.error(error)),
      ),
  };
}

// The settings screen's state: the record as last loaded or saved, the
// working copy in the form and the voice list, loaded each time the screen is
// shown, and the daily goal from the preferences. Save writes what changed:
// the settings, the preferences or both. Failures only reach the log sink.
export function useSettingsForm(): SettingsForm {
  const log = useLog();
  const configRead = useMemo(() => logged(methodRead("loadConfig", {}), log, false), [log]);
  const voicesRead = useMemo(() => logged(methodRead("listVoices", {}), log, true), [log]);
  const config = useCachedRead(configRead, settingsFetchOptions);
  const voiceList = useCachedRead(voicesRead, settingsFetchOptions);
  const saveConfig = useCachedWrite(saveConfigWrite);
  // What this showing of the screen read (a failed read shows nothing), then
  // what it saved.
  const saved = config.isFetchedAfterMount && !config.error ? config.data?.config : undefined;
  const voices =
    voiceList.isFetchedAfterMount && !voiceList.error ? voiceList.data?.voices : undefined;
  // The voice that speaks while none is chosen; null when the service's own does.
  const defaultVoiceId =
    voiceList.isFetchedAfterMount && !voiceList.error
      ? (voiceList.data?.defaultVoiceId ?? null)
      : undefined;
  const [editedCopy, setEdited] = useState<Config>();
  const edited = editedCopy ?? saved;
  const dailyGoal = useDailyGoalField();

  const edit = useCallback(
    (change: Partial<Config>) =>
      setEdited((current) => {
        const base = current ?? saved;
        return base && { ...base, ...change };
      }),
    [saved],
  );

  const configChanged =
    saved !== undefined && edited !== undefined && settingsChanged(saved, edited);
  const changed = configChanged || dailyGoal?.changed === true;
  return {
    edited,
    voices,
    defaultVoiceId,
    dailyGoal,
    changed,
    canSave: changed && dailyGoal?.goal !== undefined,
    setLibraryRootPath: (libraryRootPath) => edit({ libraryRootPath }),
    setVoiceId: (voiceId) => edit({ voiceId: voiceId === "" ? undefined : voiceId }),
    chooseLibraryRoot: () => {
      pickFolder().then((path) => {
        if (path !== null) edit({ libraryRootPath: path });
      }, log.error);
    },
    save: () => {
      if (!edited || !dailyGoal) return;
      const config = edited;
      if (configChanged) saveConfig({ config }).then(log.info, log.error);
      if (dailyGoal.changed) dailyGoal.save().then(log.info, log.error);
    },
  };
}
