import type { Invoke } from "./bridge";

declare global {
  interface Window {
    __quilloraEarlyDiagnosis?: Promise<unknown>;
  }
}

// The diagnosis the page's markup asked for while it was parsed (index.html),
// before the entry had been fetched and run; taken once.
export function takeEarlyDiagnosis(): Promise<unknown> | undefined {
  const early = window.__quilloraEarlyDiagnosis;
  delete window.__quilloraEarlyDiagnosis;
  return early;
}

// `invoke`, with the first call of `command` answered by `early` (that call,
// with the same arguments, already sent) rather than sent again; every other
// call, and every one once there is nothing early, goes through `invoke`.
export function answeringFirstCall(
  invoke: Invoke,
  command: string,
  early: Promise<unknown> | undefined,
): Invoke {
  let pending = early;
  return (called, args, options) => {
    if (called !== command || !pending) return invoke(called, args, options);
    const taken = pending;
    pending = undefined;
    return taken;
  };
}
