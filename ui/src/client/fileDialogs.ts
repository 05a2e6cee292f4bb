import { type Invoke, windowInvoke } from "./bridge";

// The shell's file dialogs, reached through the bridge like the folder picker.
const openFunction = "plugin:dialog|open";
const saveFunction = "plugin:dialog|save";

const pathOrNull = (chosen: unknown) => (typeof chosen === "string" ? chosen : null);

// A choice of file kinds the open dialog offers: a name and the extensions
// (without the dot) of the files it shows.
export interface FileFilter {
  name: string;
  extensions: readonly string[];
}

// Opens the shell's dialog for one existing file, offering the filters when
// given. Resolves with its path, or null when the dialog was cancelled.
export async function pickFile(
  filters?: readonly FileFilter[],
  invoke: Invoke = windowInvoke,
): Promise<string | null> {
  const options = { directory: false, multiple: false, ...(filters && { filters }) };
  return pathOrNull(await invoke(openFunction, { options }));
}

// Opens the shell's save dialog suggesting `defaultPath` as the file name.
// Resolves with the chosen path, or null when the dialog was cancelled.
export async function pickSavePath(
  defaultPath: string,
  invoke: Invoke = windowInvoke,
): Promise<string | null> {
  return pathOrNull(await invoke(saveFunction, { options: { defaultPath } }));
}
