import { type Invoke, windowInvoke } from "./bridge";

// The shell's folder picker, reached through the bridge under this name.
const pickFolderFunction = "plugin:dialog|open";

// Opens the shell's folder-picker dialog for one directory. Resolves with the
// chosen folder's path, or null when the dialog was cancelled.
export async function pickFolder(invoke: Invoke = windowInvoke): Promise<string | null> {
  const chosen = await invoke(pickFolderFunction, {
    options: { directory: true, multiple: false },
  });
  return typeof chosen === "string" ? chosen : null;
}
