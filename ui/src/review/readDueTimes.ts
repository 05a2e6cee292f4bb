import type { Client } from "../client/Client";
import type { LibraryWithMeta, RecordRangeArgs } from "../client/types";
import { logSignature } from "./logSignature";
import { pageSchedule } from "./pageSchedule";
import { type DueTimes, scheduledLibraries } from "./schedule";
import type { ScheduleClient } from "./scheduleClient";

type LogReader = Pick<Client, "fetchReviewLogSignature" | "fetchReviewRecords">;

// The study records are read this many ids at a time: each answer is parsed,
// converted and handed to the schedule's worker in a task of the page's
// thread of its own, short whatever the size of the log.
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
      gathered.push(schedule.ask("gather", read, await client.fetchReviewRecords(range)));
    }
    await Promise.all(gathered);
  } catch (error) {
    schedule.ask("drop", read).catch(() => {});
    throw error;
  }
  return read;
}

// When every studied sentence of the libraries is next due, reading of the
// study log only what the kept cards were not made from. The signature of
// the log up to the cards' last record tells whether those records are as
// they were; if so only the records after it are fetched (none when there
// are none), else, or when the cards cannot say for some sentence, every
// record is (up to the last id the signature saw, so that a record added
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
  if (extent && log.kept === extent.signature) {
    const read = await gatherRecords(client, schedule, [extent.lastId, lastId], perRead);
    // Nothing when the cards moved on while the records were fetched.
    const due = await schedule.ask("fromAdded", scheduled, read, log.whole, extent);
    if (due) return due;
  }
  const read = await gatherRecords(client, schedule, [0, lastId], perRead);
  return schedule.ask("fromAll", scheduled, read, log.whole);
}
