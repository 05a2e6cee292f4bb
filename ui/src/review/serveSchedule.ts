import { recordRows } from "../client/recordColumns";
import type { ReviewRecordRow } from "../client/types";
import { cardStoreOver } from "./pageCardStore";
import { dueTimesFromAdded, EveryRecordRead, inLogOrder } from "./schedule";
import type { ScheduleCall, ScheduleCalls, ScheduleMessage, SchedulePort } from "./scheduleCalls";
import { ScheduledCards } from "./scheduledCards";

// Answers the page's schedule calls arriving at `port` (the worker's side):
// the cards live here, and every computation is the schedule's own
// (EveryRecordRead, dueTimesFromAdded) run on them. The cards' text goes back
// to the page whenever they change, for its storage.
export function serveSchedule(port: SchedulePort): void {
  const post = (message: ScheduleMessage) => port.postMessage(message);
  let shared: ScheduledCards | undefined;
  // The answers held for each computation, in the order they came.
  const gathered = new Map<number, (readonly ReviewRecordRow[])[]>();
  // The computations from every record under way.
  const everyRecord = new Map<number, EveryRecordRead>();
  const takeRecords = (read: number) => {
    const answers = gathered.get(read) ?? [];
    gathered.delete(read);
    return inLogOrder(answers);
  };
  const cards = () => {
    if (!shared) throw new Error("the review schedule was not opened");
    return shared;
  };
  const calls: ScheduleCalls = {
    open(kept) {
      shared = new ScheduledCards(cardStoreOver(kept, (text) => post({ kept: text })));
    },
    read() {
      cards().read();
    },
    extent() {
      const extent = cards().extent();
      return extent && { lastId: extent.lastId, signature: extent.signature };
    },
    gather(read, records) {
      const rows = recordRows(records);
      const answers = gathered.get(read);
      if (answers) answers.push(rows);
      else gathered.set(read, [rows]);
    },
    begin(read, libraries) {
      everyRecord.set(read, new EveryRecordRead(libraries, cards()));
    },
    feed(read, records) {
      const computation = everyRecord.get(read);
      if (!computation) throw new Error(`the review schedule has no computation ${read}`);
      computation.add(records);
    },
    drop(read) {
      gathered.delete(read);
      everyRecord.delete(read);
    },
    fromAdded(libraries, read, position, since) {
      const added = takeRecords(read);
      const extent = cards().extent();
      if (extent?.lastId !== since.lastId || extent.signature !== since.signature) return undefined;
      return dueTimesFromAdded(libraries, added, position, cards());
    },
    fromAll(read, position) {
      const computation = everyRecord.get(read);
      if (!computation) throw new Error(`the review schedule has no computation ${read}`);
      everyRecord.delete(read);
      return computation.end(position);
    },
    keep() {
      cards().saveNow();
    },
  };
  port.onmessage = ({ data }: MessageEvent<ScheduleCall>) => {
    const { id, call, args } = data;
    try {
      if (!Object.hasOwn(calls, call)) throw new Error(`the review schedule has no call ${call}`);
      const run = calls[call] as (...args: unknown[]) => unknown;
      post({ id, result: run(...args) });
    } catch (error) {
      post({ id, error: error instanceof Error ? error.message : String(error) });
    }
  };
}
