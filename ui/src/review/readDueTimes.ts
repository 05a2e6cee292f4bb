import type { Client } from "../client/Client";
import type { LibraryWithMeta } from "../client/types";
import { logSignature } from "./logSignature";
import { pageSchedule } from "./pageSchedule";
import { type DueTimes, scheduledLibraries } from "./schedule";
import type { ScheduleClient } from "./scheduleClient";

type LogReader = Pick<Client, "fetchReviewLogSignature" | "fetchReviewRecords">;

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
): Promise<DueTimes> {
  const scheduled = scheduledLibraries(libraries);
  const extent = await schedule.ask("extent");
  const log = logSignature(await client.fetchReviewLogSignature({ keptId: extent?.lastId ?? 0 }));
  const { lastId } = log.whole;
  if (extent && log.kept === extent.signature) {
    const added =
      lastId > extent.lastId
        ? await client.fetchReviewRecords({ afterId: extent.lastId, lastId })
        : [];
    // Nothing when the cards moved on while the records were fetched.
    const due = await schedule.ask("fromAdded", scheduled, added, log.whole, extent);
    if (due) return due;
  }
  const records = lastId > 0 ? await client.fetchReviewRecords({ afterId: 0, lastId }) : [];
  return schedule.ask("fromAll", scheduled, records, log.whole);
}
