// The page's call function, injected by the native shell (or the devhost) as
// window.__QUILLORA__.invoke. It resolves with the parsed JSON result and
// rejects with the parsed rejection: a {name, message} record or a string.

export type Invoke = (command: string, args: object, options?: unknown) => Promise<unknown>;

declare global {
  interface Window {
    __QUILLORA__?: { invoke: Invoke };
  }
}

// Looks the bridge up at call time, so a page opened without it (a plain
// `vite dev`) fails per call instead of at start.
export const windowInvoke: Invoke = (command, args, options) => {
  const bridge = window.__QUILLORA__;
  if (!bridge) return Promise.reject(new Error("the command bridge is not available"));
  return bridge.invoke(command, args, options);
};
