import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useState } from "react";
import { useClient } from "../../client/ClientContext";
import { failureText } from "../../client/failureText";
import { pickFile, pickSavePath } from "../../client/fileDialogs";
import { useLog } from "../../client/LogContext";
import type { Backup, Config, Preferences } from "../../client/types";
import { exportFileName, importSummary } from "./studyLogTexts";

export const backupsQueryKey = ["list_backups"] as const;

// What the last action said: a result or a failure.
export interface StudyLogNotice {
  severity: "success" | "error";
  text: string;
}

// Settings and preferences that an imported file carried.
export interface OfferedSettings {
  config: Config | null;
  preferences: Preferences | null;
}

export interface StudyLogFiles {
  backups?: Backup[];
  listFailure?: string;
  busy: boolean;
  notice?: StudyLogNotice;
  offered?: OfferedSettings;
  restore(backup: Backup): void;
  exportBackup(): void;
  exportCsv(): void;
  importFile(): void;
  dismissOffer(): void;
}

// The study log's backups, restore, export and import for the settings
// screen. After a restore or an import every cached read is refetched, so
// each screen shows the log as it now is.
export function useStudyLogFiles(): StudyLogFiles {
  const client = useClient();
  const log = useLog();
  const queryClient = useQueryClient();
  const [busy, setBusy] = useState(false);
  const [notice, setNotice] = useState<StudyLogNotice>();
  const [offered, setOffered] = useState<OfferedSettings>();
  const listed = useQuery({
    queryKey: backupsQueryKey,
    queryFn: () => client.listBackups({}),
    staleTime: 0,
    refetchOnMount: "always",
  });

  // Runs one action at a time; its text (or its failure, after `failed`) becomes the notice.
  const run = useCallback(
    (action: () => Promise<string | null>, failed: string) => {
      setBusy(true);
      setNotice(undefined);
      action()
        .then(
          (text) => text !== null && setNotice({ severity: "success", text }),
          (failure: unknown) => {
            log.error(failure);
            setNotice({ severity: "error", text: `${failed}: ${failureText(failure)}` });
          },
        )
        .finally(() => setBusy(false));
    },
    [log],
  );

  const logChanged = useCallback(() => queryClient.invalidateQueries(), [queryClient]);

  const exportAs = (format: "backup" | "csv") =>
    run(async () => {
      const extension = format === "backup" ? "quillora-backup" : "csv";
      const path = await pickSavePath(exportFileName(new Date(), extension));
      if (path === null) return null;
      const { recordCount } = await client.exportStudyLog({ path, format });
      return `${recordCount}件の記録を書き出しました: ${path}`;
    }, "書き出せませんでした");

  return {
    backups: listed.data?.backups,
    listFailure: listed.error ? failureText(listed.error) : undefined,
    busy,
    notice,
    offered,
    restore: (backup) =>
      run(async () => {
        await client.restoreBackup({ path: backup.path });
        await logChanged();
        return "学習記録をこの時点に戻しました（戻す前の記録もバックアップしてあります）";
      }, "戻せませんでした"),
    exportBackup: () => exportAs("backup"),
    exportCsv: () => exportAs("csv"),
    importFile: () =>
      run(async () => {
        const path = await pickFile();
        if (path === null) return null;
        const result = await client.importStudyLog({ path });
        await logChanged();
        if (result.config || result.preferences) {
          setOffered({ config: result.config, preferences: result.preferences });
        }
        return importSummary(result);
      }, "取り込めませんでした"),
    dismissOffer: () => setOffered(undefined),
  };
}
