import type { SchedulePort } from "./scheduleCalls";

// One of two ends joined in this thread: what one end posts arrives at the
// other as a copy (the buffers named to transfer moved, as between a page and
// its worker: unusable at the sending end after), in a later microtask;
// messages sent before the other end listens wait for it.
class JoinedEnd implements SchedulePort {
  other?: JoinedEnd;
  private listener: SchedulePort["onmessage"] = null;
  private readonly unread: unknown[] = [];

  get onmessage(): SchedulePort["onmessage"] {
    return this.listener;
  }

  set onmessage(listener: SchedulePort["onmessage"]) {
    this.listener = listener;
    for (const data of this.unread.splice(0)) this.deliver(data);
  }

  postMessage(message: unknown, transfer: Transferable[] = []): void {
    this.other!.deliver(structuredClone(message, { transfer }));
  }

  private deliver(data: unknown): void {
    if (!this.listener) {
      this.unread.push(data);
      return;
    }
    const listener = this.listener;
    queueMicrotask(() => listener(new MessageEvent("message", { data })));
  }
}

// The two ends of a channel within the page: for running the schedule's
// worker side where the page has no workers (the interface tests).
export function joinedPorts(): [SchedulePort, SchedulePort] {
  const first = new JoinedEnd();
  const second = new JoinedEnd();
  first.other = second;
  second.other = first;
  return [first, second];
}
