import { describe, expect, it, vi } from "vitest";
import type { LibraryWithMeta, ReviewRecordRow } from "../client/types";
import { heldCardText, inProcessSchedule, libraryOf } from "../test/reviewFixtures";
import { studyLogClient } from "../test/studyLog";
import { readDueTimes } from "./readDueTimes";

const DAY = 24 * 60 * 60 * 1000;
// The time before any record's, after which the first part of the log is read.
const MIN = Number.MIN_SAFE_INTEGER;
const start = Date.UTC(2025, 0, 1);
const text = "The quick brown fox jumps over the dog.";

const library = (relativePath: string, ids: string[], sentenceText = text) =>
  libraryOf(
    relativePath,
    ids.map((id) => ({ id, text: sentenceText, translation: "" })),
  );
const libraries = [library("a.yaml", ["a", "b", "c", "d"]), library("b.yaml", ["x"])];

const record = (
  filePath: string,
  sentenceId: string,
  day: number,
  typed: Partial<ReviewRecordRow> = {},
): ReviewRecordRow => ({
  filePath,
  sentenceId,
  hintCount: 0,
  audioCount: 0,
  durationMs: 12_000,
  createdAt: start + day * DAY,
  ...typed,
});

// The log the cards are first made from ("d" never studied; "e" is in no
// library).
const first = [
  record("a.yaml", "a", 0),
  record("a.yaml", "b", 0, { hintCount: 30 }),
  record("b.yaml", "x", 1),
  record("a.yaml", "a", 3, { audioCount: 2 }),
  record("a.yaml", "c", 4),
  record("a.yaml", "e", 4),
  record("a.yaml", "b", 5),
  record("a.yaml", "c", 9, { mistakeCount: 6 }),
];
const later = [record("a.yaml", "a", 12), record("a.yaml", "d", 13, { playbackRate: 0.7 })];
const changed = (index: number, typed: Partial<ReviewRecordRow>) =>
  first.map((each, i) => (i === index ? { ...each, ...typed } : each));

// One start of the window: the log it reads, the libraries it lists, and
// what may become of the kept cards before it.
interface Start {
  log: ReviewRecordRow[];
  libraries?: LibraryWithMeta[];
  beforehand?: (store: ReturnType<typeof heldCardText>) => void;
}

// Every start after the first, each with the cards the one before kept; the
// record reads of the last start: none when the kept cards answered alone,
// the last kept id for the records added after it (a read of an id range),
// 0 for every record (read in log order).
const cases: [string, Start[], number[]][] = [
  ["the same log", [{ log: first }], []],
  ["records added since", [{ log: [...first, ...later] }], [8]],
  ["records added twice", [{ log: [...first, later[0]] }, { log: [...first, ...later] }], [9]],
  ["a record added of a sentence in no library", [{ log: [...first, record("z", "q", 20)] }], [8]],
  [
    "a record added with a time before its sentence's last review",
    [{ log: [...first, record("a.yaml", "c", 6, { hintCount: 30 })] }],
    [8, 0],
  ],
  [
    "a record of a sentence never studied added with an earlier time",
    [{ log: [...first, record("a.yaml", "d", -3, { hintCount: 30 })] }],
    [8],
  ],
  ["an earlier record typed otherwise", [{ log: changed(7, { hintCount: 30 }) }], [0]],
  ["an earlier record at another time", [{ log: changed(3, { createdAt: start + 2 * DAY }) }], [0]],
  ["the last record gone", [{ log: first.slice(0, -1) }], [0]],
  ["an earlier record gone, one added", [{ log: [...first.slice(1), later[0]] }], [0]],
  ["the whole log gone", [{ log: [] }], []],
  [
    "the sentences of another length",
    [{ log: first, libraries: [library("a.yaml", ["a", "b", "c", "d"], "Short."), libraries[1]] }],
    [0],
  ],
  [
    "a sentence studied before joining the library",
    [{ log: first, libraries: [library("a.yaml", ["a", "b", "c", "d", "e"]), libraries[1]] }],
    [0],
  ],
  ["a library gone", [{ log: first, libraries: libraries.slice(0, 1) }], []],
  [
    "cards kept in the format before",
    [{ log: first, beforehand: (store) => (store.text = store.text!.replace('"3 ', '"2 ')) }],
    [0],
  ],
];

// The due times a first computation gives, with nothing kept.
const fresh = (log: ReviewRecordRow[], listed = libraries) =>
  readDueTimes(studyLogClient(log), listed, inProcessSchedule());

describe("readDueTimes with the cards kept by the starts before", () => {
  it.each(cases)("gives for %s what a first computation gives", async (_case, starts, reads) => {
    const store = heldCardText();
    const run = async ({ log, libraries: listed = libraries, beforehand }: Start) => {
      beforehand?.(store);
      const client = studyLogClient(log);
      const reads: number[] = [];
      const schedule = inProcessSchedule(store);
      const spied: typeof client = {
        ...client,
        fetchReviewRecords(range) {
          reads.push(range.afterId);
          return client.fetchReviewRecords(range);
        },
        fetchReviewRecordPage(args) {
          if (args.afterId === 0) reads.push(0);
          return client.fetchReviewRecordPage(args);
        },
      };
      const due = await readDueTimes(spied, listed, schedule);
      await schedule.ask("keep");
      return { due, reads };
    };
    await run({ log: first });
    let last = await run(starts[0]);
    for (const each of starts.slice(1)) last = await run(each);
    const { log, libraries: listed } = starts.at(-1)!;
    expect(last.due).toEqual(await fresh(log, listed));
    expect(last.reads).toEqual(reads);
  });

  it.each([
    ["one part", 9, [[MIN, 0]]],
    // The first part ends between two records of the same time (ids 3 and
    // 4, day 4); the second one is the last, full: an empty one ends.
    [
      "parts ending within a time",
      5,
      [
        [MIN, 0],
        [start + 4 * DAY, 3],
      ],
    ],
    [
      "full parts",
      4,
      [
        [MIN, 0],
        [start + 3 * DAY, 5],
        [start + 9 * DAY, 1],
      ],
    ],
  ])(
    "reads every record in log order in %s, and gives what one read of them all gives",
    async (_case, perRead, afterRecords) => {
      // Ids in the reverse order of the records' times, so that the log order
      // is not the ids' order.
      const log = [...first].reverse();
      const client = studyLogClient(log);
      const fetchReviewRecordPage = vi.fn(client.fetchReviewRecordPage);
      const due = await readDueTimes(
        { ...client, fetchReviewRecordPage },
        libraries,
        inProcessSchedule(),
        perRead,
      );
      expect(due).toEqual(await fresh(log));
      expect(fetchReviewRecordPage.mock.calls).toEqual(
        afterRecords.map(([afterAt, afterId]) => [{ afterAt, afterId, lastId: 8, perRead }]),
      );
    },
  );

  it("reads only the signature when nothing was added, and every record when nothing is kept", async () => {
    const client = studyLogClient(first);
    const spies = {
      fetchReviewLogSignature: vi.fn(client.fetchReviewLogSignature),
      fetchReviewRecords: vi.fn(client.fetchReviewRecords),
      fetchReviewRecordPage: vi.fn(client.fetchReviewRecordPage),
    };
    const schedule = inProcessSchedule();
    await readDueTimes(spies, libraries, schedule);
    await readDueTimes(spies, libraries, schedule);
    expect(spies.fetchReviewLogSignature.mock.calls).toEqual([[{ keptId: 0 }], [{ keptId: 8 }]]);
    expect(spies.fetchReviewRecords).not.toHaveBeenCalled();
    expect(spies.fetchReviewRecordPage.mock.calls).toEqual([
      [{ afterAt: MIN, afterId: 0, lastId: 8, perRead: 5000 }],
    ]);
  });
});
