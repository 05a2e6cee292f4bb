import { useCallback, useEffect, useState } from "react";
import { useClient } from "../../client/ClientContext";
import { pickFolder } from "../../client/folderDialog";
import { useLog } from "../../client/LogContext";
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

// The settings screen's state: the record as last loaded or saved, the
// working copy in the form and the voice list, loaded each time the screen is
// shown, and the daily goal from the preferences. Save writes what changed:
// the settings, the preferences or both. Failures only reach the log sink.
export function useSettingsForm(): SettingsForm {
  const client = useClient();
  const log = useLog();
  const [saved, setSaved] = useState<Config>();
  const [edited, setEdited] = useState<Config>();
  const [voices, setVoices] = useState<Voice[]>();
  const [defaultVoiceId, setDefaultVoiceId] = useState<string | null>();
  const dailyGoal = useDailyGoalField();

  useEffect(() => {
    client.loadConfig({}).then(({ config }) => {
      setSaved(config);
      setEdited(config);
    }, log.error);
    client.listVoices({}).then((result) => {
      log.info(result);
      setVoices(result.voices);
      setDefaultVoiceId(result.defaultVoiceId ?? null);
    }, log.error);
  }, [client, log]);

  const edit = useCallback(
    (change: Partial<Config>) => setEdited((current) => current && { ...current, ...change }),
    [],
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
      if (configChanged) {
        client.saveConfig({ config }).then((result) => {
          log.info(result);
          setSaved(config);
        }, log.error);
      }
      if (dailyGoal.changed) dailyGoal.save().then(log.info, log.error);
    },
  };
}
