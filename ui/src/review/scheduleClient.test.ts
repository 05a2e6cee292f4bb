import { describe, expect, it } from "vitest";
import type { ReviewRecordRow } from "../client/types";
import { heldCardText, inProcessSchedule, libraryOf } from "../test/reviewFixtures";
import { studyHistory } from "../test/studyHistory";
import { joinedPorts } from "./joinedPorts";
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
const recordsOf = (count: number): ReviewRecordRow[] =>
  history
    .records(count)
    .map((record, i) => ({ filePath: i % 7 === 0 ? "b.yaml" : "a.yaml", ...record }));
const position = (lastId: number) => ({ lastId, signature: `log up to ${lastId}` });

// The due times the schedule's own function gives from every record, with
// nothing kept.
const computed = (records: ReviewRecordRow[]) =>
  dueTimesFromAll(libraries, records, undefined, new ScheduledCards());

describe("ScheduleClient over its worker's messages", () => {
  it("answers every record with the due times the schedule's function gives", async () => {
    const records = recordsOf(3000);
    const due = await inProcessSchedule().ask("fromAll", libraries, records, position(3000));
    expect(due).toEqual(computed(records));
    const libraryOfKey = (key: string) => key.split("\n")[0];
    expect(new Set([...due.keys()].map(libraryOfKey))).toEqual(new Set(["a.yaml", "b.yaml"]));
  });

  it("answers the records added since its cards alone as every record would", async () => {
    const schedule = inProcessSchedule();
    const records = recordsOf(3400);
    await schedule.ask("fromAll", libraries, records.slice(0, 3000), position(3000));
    const extent = await schedule.ask("extent");
    expect(extent).toEqual(position(3000));

    const added = records.slice(3000);
    const due = await schedule.ask("fromAdded", libraries, added, position(3400), extent!);
    expect(due).toEqual(computed(records));
    // The cards have moved on from the extent asked with.
    expect(await schedule.ask("fromAdded", libraries, [], position(3400), extent!)).toBeUndefined();
  });

  it("hands the cards to the page's storage, and takes them up again when opened with them", async () => {
    const text = heldCardText();
    const records = recordsOf(3000);
    const first = inProcessSchedule(text);
    const due = await first.ask("fromAll", libraries, records, position(3000));
    await first.ask("keep");
    expect(text.text).toContain('"lastId":3000');

    const next = inProcessSchedule(text);
    expect(await next.ask("extent")).toEqual(position(3000));
    expect(await next.ask("fromAdded", libraries, [], position(3000), position(3000))).toEqual(due);
  });

  it.each([
    ["a call it does not know", "toString", [], "the review schedule has no call toString"],
    [
      "a computation that throws",
      "fromAll",
      [undefined, [], undefined],
      "libraries is not iterable",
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
