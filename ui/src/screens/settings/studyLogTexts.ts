import type { Backup, ImportStudyLogResponse } from "../../client/types";

// A backup's time as the list shows it: "2026/12/17 10:15".
export function backupTime(createdAt: number): string {
  const d = new Date(createdAt);
  const two = (n: number) => String(n).padStart(2, "0");
  return `${d.getFullYear()}/${two(d.getMonth() + 1)}/${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
}

// A file size in the largest unit that keeps a number of at least 1.
export function fileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

export function backupLabel(backup: Backup): string {
  return `${backupTime(backup.createdAt)}（${backup.recordCount}件・${fileSize(backup.sizeBytes)}）`;
}

export function importSummary({ added, alreadyPresent }: ImportStudyLogResponse): string {
  return `${added}件の記録を取り込みました（${alreadyPresent}件はすでにありました）`;
}

// The suggested file name of an export made today.
export function exportFileName(now: Date, extension: "quillora-backup" | "csv"): string {
  const two = (n: number) => String(n).padStart(2, "0");
  return `study-log-${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}.${extension}`;
}
