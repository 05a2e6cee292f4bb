import type { Client } from "../client/Client";
import { buffersOf, lastRecordOf } from "../client/recordColumns";
import type { LibraryWithMeta, RecordRangeArgs } from "../client/types";
import { logSignature } from "./logSignature";
import { pageSchedule } from "./pageSchedule";
import { type DueTimes, type ScheduledLibrary, scheduledLibraries } from "./schedule";
import type { ScheduleClient } from "./scheduleClient";

type LogReader = Pick<
  Client,
  "fetchReviewLogSignature" | "fetchReviewRecords" | "fetchReviewRecordPage"
>;

// The study records are read this many at a time: each answer is parsed,
// read into columns and handed over to the schedule's worker (its buffers
// transferred, not copied) in a task of the page's thread of its own, short
// whatever the size of the log, and the reads take the database's turn one
// after the other, so that the screens' own reads wait for one of them at
// most.
export const RECORDS_PER_READ = 5000;

// The id ranges that together cover the records after `afterId` up to
// `lastId`, in order, `perRead` ids each at most.
export function recordReads(
  afterId: number,
  lastId: number,
  perRead = RECORDS_PER_READ,
): RecordRangeArgs[] {
  const reads: RecordRangeArgs[] = [];
  for (let from = afterId; from < lastId; from += perRead) {
    reads.push({ afterId: from, lastId: Math.min(from + perRead, lastId) });
  }
  return reads;
}

// Reads the records after `afterId` up to `lastId` into the schedule's
// worker, under the number of a new computation, which it answers; on a
// failed read, the records gathered are dropped.
async function gatherRecords(
  client: LogReader,
  schedule: ScheduleClient,
  [afterId, lastId]: [number, number],
  perRead: number,
): Promise<number> {
  const read = schedule.newRead();
  const gathered: Promise<void>[] = [];
  try {
    for (const range of recordReads(afterId, lastId, perRead)) {
      const records = await client.fetchReviewRecords(range);
      gathered.push(schedule.askMoving(buffersOf(records), "gather", read, records));
    }
    await Promise.all(gathered);
  } catch (error) {
    schedule.ask("drop", read).catch(() => {});
    throw error;
  }
  return read;
}

// Every record up to `lastId` read into a new computation of the schedule's
// worker, a part at a time in log order, which it feeds to the cards as the
// part comes: the next part is asked for while the worker feeds the one
// before, and no more than that one waits in the worker. Answers the
// computation's number; on a failed read, the computation is dropped.
async function readEveryRecord(
  client: LogReader,
  schedule: ScheduleClient,
  libraries: readonly ScheduledLibrary[],
  lastId: number,
  perRead: number,
): Promise<number> {
  const read = schedule.newRead();
  try {
    let fed = schedule.ask("begin", read, libraries);
    let after = { afterAt: Number.MIN_SAFE_INTEGER, afterId: 0 };
    // Ids start at 1: a log whose last id is 0 has no record.
    let more = lastId > 0;
    while (more) {
      const part = await client.fetchReviewRecordPage({ ...after, lastId, perRead });
      await fed;
      more = part.count === perRead;
      // Read before the part is handed over: its columns are gone after.
      if (more) {
        const last = lastRecordOf(part);
        after = { afterAt: last.createdAt, afterId: last.id };
      }
      if (part.count > 0) fed = schedule.askMoving(buffersOf(part), "feed", read, part);
    }
    await fed;
  } catch (error) {
    schedule.ask("drop", read).catch(() => {});
    throw error;
  }
  return read;
}

// The records added after the kept cards are gathered in the worker before
// they are fed (their order among themselves is not the ids'); more ids than
// this after the cards (an imported log) are read as every record is, a part
// at a time in log order, the kept cards still sparing the scheduler the
// records they were made from.
const MOST_ADDED = 4 * RECORDS_PER_READ;

// When every studied sentence of the libraries is next due, reading of the
// study log only what the kept cards were not made from. The signature of
// the log up to the cards' last record tells whether those records are as
// they were; if so only the records after it are fetched (none when there
// are none, not when there are many), else, or when the cards cannot say for
// some sentence, every record is, in log order (up to the last id the signature saw, so that a record added
// meanwhile is left to the next computation rather than counted twice).
// The schedule's worker does the computing.
export async function readDueTimes(
  client: LogReader,
  libraries: readonly LibraryWithMeta[],
  schedule: ScheduleClient = pageSchedule(),
  perRead = RECORDS_PER_READ,
): Promise<DueTimes> {
  const scheduled = scheduledLibraries(libraries);
  const extent = await schedule.ask("extent");
  const log = logSignature(await client.fetchReviewLogSignature({ keptId: extent?.lastId ?? 0 }));
  const { lastId } = log.whole;
  if (extent && log.kept === extent.signature && lastId - extent.lastId <= MOST_ADDED) {
    const read = await gatherRecords(client, schedule, [extent.lastId, lastId], perRead);
    // Nothing when the cards moved on while the records were fetched.
    const due = await schedule.ask("fromAdded", scheduled, read, log.whole, extent);
    if (due) return due;
  }
  const read = await readEveryRecord(client, schedule, scheduled, lastId, perRead);
  return schedule.ask("fromAll", read, log.whole);
}
