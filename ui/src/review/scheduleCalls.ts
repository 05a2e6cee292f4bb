import type { RecordColumns } from "../client/recordColumns";
import type { DueTimes, ScheduledLibrary } from "./schedule";
import type { LogPosition } from "./scheduledCards";

// What the page asks of the worker that holds the review schedule's cards
// and feeds the scheduler (serveSchedule), so that no computation over the
// study log runs on the page's own thread.
export interface ScheduleCalls {
  // Takes up the cards kept as `kept` (the text they were last written as,
  // or none); asked once, before anything else.
  open(kept: string | null): void;
  // Reads the kept cards now, ahead of the first computation.
  read(): void;
  // Where the study log stood when the cards were made, when it is known.
  extent(): LogPosition | undefined;
  // Holds `records`, one answer of the study log, for the computation
  // `read`: a computation's records arrive an answer at a time, so that no
  // task of the page's thread handles all of them at once.
  gather(read: number, records: RecordColumns): void;
  // Begins the computation `read` from every record of the log, over these
  // libraries: its records follow a part at a time (feed), in log order.
  begin(read: number, libraries: readonly ScheduledLibrary[]): void;
  // Feeds the next part of the log's records to the computation `read`
  // begun before: a part is fed to the sentences' cards as it comes and not
  // held, so that neither thread ever holds the whole log.
  feed(read: number, records: RecordColumns): void;
  // Forgets the records held for `read`, or the computation begun under it
  // (one that ended without asking for its due times).
  drop(read: number): void;
  // The due times from the records held for `read`, added after the extent
  // `since` (dueTimesFromAdded), or nothing when the cards cannot say or
  // have moved on from `since` meanwhile: every record is wanted then.
  fromAdded(
    libraries: readonly ScheduledLibrary[],
    read: number,
    position: LogPosition,
    since: LogPosition,
  ): DueTimes | undefined;
  // The due times of the computation `read` begun before, every record of
  // the log up to `position` fed to it.
  fromAll(read: number, position: LogPosition | undefined): DueTimes;
  // Writes the cards changed since the last write now rather than shortly
  // after.
  keep(): void;
}

export type ScheduleCallName = keyof ScheduleCalls;

// A call as it is posted: its number, which its answer carries back.
export type ScheduleCall = {
  [C in ScheduleCallName]: { id: number; call: C; args: Parameters<ScheduleCalls[C]> };
}[ScheduleCallName];

// What the worker posts back: the answer to a call (its result, or the
// message of what it threw), or the cards' text to keep in the page's storage
// (the worker has none).
export type ScheduleMessage =
  { id: number; result: unknown } | { id: number; error: string } | { kept: string };

// One end of the channel between the page and the worker: the worker itself
// on the page's side, its global scope on the worker's, or joinedPorts().
// The buffers in `transfer` are handed over with the message, not copied.
export interface SchedulePort {
  postMessage(message: unknown, transfer?: Transferable[]): void;
  onmessage: ((event: MessageEvent) => void) | null;
}
