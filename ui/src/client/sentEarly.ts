import type { Empty } from "./types";

type NoArgumentMethod<R> = (args: Empty) => Promise<R>;

// Sends one call of a method that takes no arguments now, and answers the
// method's first call with it; later calls are sent as usual. A call that the
// page will make once its code has loaded is thus on its way (or answered)
// while that code loads. `watch`, if given, sees that early answer as well.
export function sentEarly<R>(
  method: NoArgumentMethod<R>,
  watch?: (answer: Promise<R>) => void,
): NoArgumentMethod<R> {
  let early: Promise<R> | undefined = method({});
  // Until a caller takes it, a failure is nobody's yet: the caller gets it.
  early.catch(() => undefined);
  watch?.(early);
  return (args) => {
    const taken = early;
    early = undefined;
    return taken ?? method(args);
  };
}
