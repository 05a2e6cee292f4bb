import { describe, expect, it } from "vitest";
import { buffersOf, lastRecordOf, recordColumns, recordRows } from "../client/recordColumns";
import type { ReviewRecordRow } from "../client/types";
import { heldCardText, inProcessSchedule, libraryOf } from "../test/reviewFixtures";
import { studyHistory } from "../test/studyHistory";
import { studyLogClient } from "../test/studyLog";
import { joinedPorts } from "./joinedPorts";
import { recordReads } from "./readDueTimes";
import { dueTimesFromAll, scheduledLibraries } from "./schedule";
import { ScheduleClient } from "./scheduleClient";
import { ScheduledCards } from "./scheduledCards";

// 300 sentences, two libraries (the second holds the first 100 again under
// its own path), records of both (and of sentences the second does not hold).
const history = studyHistory(300);
const libraries = scheduledLibraries([
  libraryOf("a.yaml", history.sentences),
  libraryOf("b.yaml", history.sentences.slice(0, 100)),
]);
const HOUR = 60 * 60 * 1000;
// The log's records by id: the first 1,200 with times not in the order of
// their ids, many sharing a time; the 200 after them later than all of those.
const log: ReviewRecordRow[] = history.records(1400).map((record, i) => ({
  ...record,
  filePath: i % 7 === 0 ? "b.yaml" : "a.yaml",
  createdAt: Date.UTC(2025, 0, 1) + (i < 1200 ? (i * 7919) % 1300 : 200 + i) * HOUR,
}));
const answers = studyLogClient(log);
const position = (lastId: number) => ({ lastId, signature: `log up to ${lastId}` });

// The records after `afterId` up to `lastId` handed to the schedule as the
// log answers them, 300 ids at a time, for a new computation.
async function gathered(schedule: ScheduleClient, afterId: number, lastId: number) {
  const read = schedule.newRead();
  for (const range of recordReads(afterId, lastId, 300)) {
    const records = await answers.fetchReviewRecords(range);
    await schedule.askMoving(buffersOf(records), "gather", read, records);
  }
  return read;
}

// Every record up to `lastId` fed to a new computation as the log answers
// them in log order, 300 at a time, each part's buffers handed over; the
// buffers, once handed over, in `moved`.
async function fedEvery(schedule: ScheduleClient, lastId: number, moved: ArrayBuffer[] = []) {
  const read = schedule.newRead();
  await schedule.ask("begin", read, libraries);
  let after = { afterAt: Number.MIN_SAFE_INTEGER, afterId: 0 };
  for (;;) {
    const part = await answers.fetchReviewRecordPage({ ...after, lastId, perRead: 300 });
    if (part.count === 0) break;
    const last = lastRecordOf(part);
    await schedule.askMoving(buffersOf(part), "feed", read, part);
    moved.push(...buffersOf(part));
    after = { afterAt: last.createdAt, afterId: last.id };
  }
  return read;
}

// The due times the schedule's own function gives from the log's first
// `count` records at once, with nothing kept.
const computed = async (count: number) =>
  dueTimesFromAll(
    libraries,
    recordRows(await answers.fetchReviewRecords({ afterId: 0, lastId: count })),
    undefined,
    new ScheduledCards(),
  );

describe("ScheduleClient over its worker's messages", () => {
  it("answers every record, fed a part at a time, with the due times the schedule's function gives", async () => {
    const schedule = inProcessSchedule();
    const moved: ArrayBuffer[] = [];
    const read = await fedEvery(schedule, 1200, moved);
    const due = await schedule.ask("fromAll", read, position(1200));
    expect(due).toEqual(await computed(1200));
    // The parts' columns went over, not a copy of them: none is left here.
    expect(moved.filter(({ byteLength }) => byteLength > 0)).toEqual([]);
    const libraryOfKey = (key: string) => key.split("\n")[0];
    expect(new Set([...due.keys()].map(libraryOfKey))).toEqual(new Set(["a.yaml", "b.yaml"]));
  });

  it("answers the records added since its cards alone as every record would", async () => {
    const schedule = inProcessSchedule();
    await schedule.ask("fromAll", await fedEvery(schedule, 1200), position(1200));
    const extent = await schedule.ask("extent");
    expect(extent).toEqual(position(1200));

    const added = await gathered(schedule, 1200, 1400);
    const due = await schedule.ask("fromAdded", libraries, added, position(1400), extent!);
    expect(due).toEqual(await computed(1400));
    // The cards have moved on from the extent asked with.
    const none = schedule.newRead();
    expect(
      await schedule.ask("fromAdded", libraries, none, position(1400), extent!),
    ).toBeUndefined();
  });

  it("hands the cards to the page's storage, and takes them up again when opened with them", async () => {
    const text = heldCardText();
    const first = inProcessSchedule(text);
    const due = await first.ask("fromAll", await fedEvery(first, 1200), position(1200));
    await first.ask("keep");
    expect(text.text).toContain('"lastId":1200');

    const next = inProcessSchedule(text);
    expect(await next.ask("extent")).toEqual(position(1200));
    const none = next.newRead();
    expect(await next.ask("fromAdded", libraries, none, position(1200), position(1200))).toEqual(
      due,
    );
  });

  it.each([
    ["a call it does not know", "toString", [], "the review schedule has no call toString"],
    [
      "a computation never begun",
      "fromAll",
      [7, undefined],
      "the review schedule has no computation 7",
    ],
    [
      "records of a computation dropped",
      "feed",
      [7, recordColumns([])],
      "the review schedule has no computation 7",
    ],
  ])("fails the call with what the worker threw, for %s", async (_case, call, args, message) => {
    const schedule = inProcessSchedule();
    const ask = schedule.ask.bind(schedule) as (
      call: string,
      ...args: unknown[]
    ) => Promise<unknown>;
    await expect(ask(call, ...args)).rejects.toThrow(message);
    // The worker goes on answering.
    expect(await schedule.ask("extent")).toBeUndefined();
  });

  it("fails the calls waiting and every later one once its worker fails", async () => {
    const [page] = joinedPorts();
    const schedule = new ScheduleClient(page, heldCardText());
    const waiting = schedule.ask("extent");
    schedule.fail(new Error("not loaded"));
    await expect(waiting).rejects.toThrow("not loaded");
    await expect(schedule.ask("read")).rejects.toThrow("not loaded");
  });
});
