import type { CardText } from "./cardText";
import type {
  ScheduleCallName,
  ScheduleCalls,
  ScheduleMessage,
  SchedulePort,
} from "./scheduleCalls";

type Answer<C extends ScheduleCallName> = ReturnType<ScheduleCalls[C]>;

interface Waiting {
  resolve(result: unknown): void;
  reject(error: Error): void;
}

// The page's side of the review schedule: each call is posted to the worker
// holding the cards (serveSchedule) and answered when its answer comes back;
// the page's thread only posts and receives. The worker is opened with the
// cards' kept text, and what it posts back to keep is written to `storage`.
export class ScheduleClient {
  private nextId = 1;
  private nextRead = 1;
  private readonly waiting = new Map<number, Waiting>();
  private failure?: Error;

  constructor(
    private readonly port: SchedulePort,
    private readonly storage: CardText,
  ) {
    port.onmessage = ({ data }: MessageEvent<ScheduleMessage>) => this.received(data);
    // Nothing waits on the opening itself; a failure shows in every call after it.
    this.ask("open", storage.read()).catch(() => {});
  }

  ask<C extends ScheduleCallName>(
    call: C,
    ...args: Parameters<ScheduleCalls[C]>
  ): Promise<Answer<C>> {
    return this.post([], call, args);
  }

  // As ask, with the buffers `moved` (of the arguments) handed over to the
  // worker rather than copied: they cannot be read on this side after.
  askMoving<C extends ScheduleCallName>(
    moved: Transferable[],
    call: C,
    ...args: Parameters<ScheduleCalls[C]>
  ): Promise<Answer<C>> {
    return this.post(moved, call, args);
  }

  // A number for a new computation, under which its records are gathered.
  newRead(): number {
    return this.nextRead++;
  }

  // The worker cannot answer (it failed to load, or broke): every call
  // waiting and every later one fails with `error`.
  fail(error: Error): void {
    this.failure ??= error;
    const waiting = [...this.waiting.values()];
    this.waiting.clear();
    for (const each of waiting) each.reject(this.failure);
  }

  private post<C extends ScheduleCallName>(
    moved: Transferable[],
    call: C,
    args: Parameters<ScheduleCalls[C]>,
  ): Promise<Answer<C>> {
    if (this.failure) return Promise.reject(this.failure);
    const id = this.nextId++;
    return new Promise<Answer<C>>((resolve, reject) => {
      this.waiting.set(id, { resolve: resolve as (result: unknown) => void, reject });
      this.port.postMessage({ id, call, args }, moved);
    });
  }

  private received(message: ScheduleMessage): void {
    if ("kept" in message) {
      this.storage.write(message.kept);
      return;
    }
    const waiting = this.waiting.get(message.id);
    if (!waiting) return;
    this.waiting.delete(message.id);
    if ("error" in message) waiting.reject(new Error(message.error));
    else waiting.resolve(message.result);
  }
}
