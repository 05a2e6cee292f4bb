import { describe, expect, it } from "vitest";
import type { ReviewRecordRow, SentenceInfo } from "../client/types";
import { libraryOf as library } from "../test/reviewFixtures";
import { GRADE_THRESHOLDS } from "./grade";
import {
  cardKey,
  dueCountAcrossLibraries,
  dueSentencesOfLibrary,
  dueTimesFromAll,
  nextReviewAt,
  type ReviewRecord,
} from "./schedule";
import { ScheduledCards } from "./scheduledCards";

const DAY = 24 * 60 * 60 * 1000;
const now = Date.UTC(2025, 5, 10, 12);
const text = "The quick brown fox jumps over the dog.";
const sentence = (id: string): SentenceInfo => ({ id, text, translation: "" });

const record = (sentenceId: string, createdAt: number, typed: Partial<ReviewRecord> = {}) => ({
  sentenceId,
  hintCount: 0,
  audioCount: 0,
  durationMs: text.length * GRADE_THRESHOLDS.easyMsPerCharacter,
  createdAt,
  ...typed,
});

// The due sentences of one library from all of its records, computed with
// `cards` (fresh ones by default).
function dueSentences(
  sentences: SentenceInfo[],
  records: ReviewRecord[],
  now: number,
  cards = new ScheduledCards(),
): SentenceInfo[] {
  const only = library("a.yaml", sentences);
  const rows = records.map((each) => ({ filePath: "a.yaml", ...each }));
  return dueSentencesOfLibrary(only, dueTimesFromAll([only], rows, undefined, cards), now);
}

// The first clean, brisk record puts a sentence this long after it.
const easyInterval = nextReviewAt(text.length, [record("x", 0)]);

describe("dueSentences", () => {
  const sentences = ["never", "clean", "failed", "ordinary", "overdue", "slowed", "mistyped"].map(
    sentence,
  );
  const records = [
    record("overdue", now - 7 * DAY - easyInterval),
    record("clean", now - DAY),
    record("failed", now - DAY, { hintCount: 30 }),
    record("ordinary", now - DAY, { durationMs: 60_000 }),
    record("slowed", now - DAY, { playbackRate: 0.7 }),
    record("mistyped", now - DAY, { mistakeCount: 4 }),
    record("gone", now - 30 * DAY, { hintCount: 30 }),
  ];

  it("gives the sentences whose review time has passed, most overdue first", () => {
    const due = dueSentences(sentences, records, now).map(({ id }) => id);
    // Never studied: not due. Clean and brisk yesterday: scheduled days
    // ahead. Failed yesterday: due within minutes. Clean at an ordinary pace:
    // one more learning step, so due too. Brisk but at a slowed playback, or
    // with many mistakes for its length: Hard, due a few minutes after. A
    // record of a sentence no longer in the library is left out.
    expect(due).toEqual(["overdue", "failed", "slowed", "mistyped", "ordinary"]);
  });

  it("is due exactly when the review time has come", () => {
    const at = nextReviewAt(text.length, [record("clean", now - DAY)]);
    expect(dueSentences(sentences, records, at - 1).map(({ id }) => id)).not.toContain("clean");
    expect(dueSentences(sentences, records, at).map(({ id }) => id)).toContain("clean");
  });

  it("takes the records in time order, so a later clean record makes a failed one good again", () => {
    const history = [record("s", now - 40 * DAY, { hintCount: 30 }), record("s", now - 39 * DAY)];
    expect(nextReviewAt(text.length, history)).toBeGreaterThan(now - 39 * DAY + DAY);
  });

  it("matches a sentence without an id by its text", () => {
    const byText = { text, translation: "" };
    expect(dueSentences([byText], [record(text, now - DAY, { hintCount: 30 })], now)).toEqual([
      byText,
    ]);
  });
});

describe("dueTimesFromAll", () => {
  // Each record of its own sentence, so that each sentence's due time shows
  // the grade of one record.
  const typings: Partial<ReviewRecord>[] = [
    {},
    { mistakeCount: null, playbackRate: null, phrasePauses: null },
    { mistakeCount: 4 },
    { playbackRate: 0.7 },
    { playbackRate: 1.25 },
    { phrasePauses: 1 },
    { phrasePauses: 0 },
    { hintCount: 30 },
    { audioCount: 2, mistakeCount: null },
    { durationMs: 60_000, playbackRate: null },
  ];

  it("grades every record from the columns it is read into as from its row", () => {
    const sentences = typings.map((_, i) => sentence(`s${i}`));
    const records = typings.map((typed, i) => record(`s${i}`, now - DAY, typed));
    const only = library("a.yaml", sentences);
    const due = dueTimesFromAll(
      [only],
      records.map((each) => ({ filePath: "a.yaml", ...each })),
      undefined,
      new ScheduledCards(),
    );
    expect(sentences.map((each) => due.get(cardKey("a.yaml", each)))).toEqual(
      records.map((each) => nextReviewAt(text.length, [each])),
    );
  });
});

describe("dueSentences after an earlier computation of the same library", () => {
  const ids = ["a", "b", "c"];
  const sentences = ids.map(sentence);
  const earlier = [
    record("a", now - 20 * DAY),
    record("b", now - 20 * DAY, { hintCount: 30 }),
    record("a", now - 10 * DAY, { audioCount: 2 }),
    record("c", now - 9 * DAY),
    record("b", now - 8 * DAY),
  ];
  const afresh = (records: ReviewRecord[]) =>
    dueSentences(sentences, records, now).map(({ id }) => id);

  it.each<[string, ReviewRecord[]]>([
    ["the same records", earlier],
    ["records added since", [...earlier, record("a", now - 2 * DAY, { hintCount: 30 })]],
    [
      "an earlier record typed otherwise",
      earlier.map((each, i) => (i === 1 ? { ...each, hintCount: 0 } : each)),
    ],
    ["an earlier record gone", earlier.filter((_, i) => i !== 2)],
    ["a sentence's records all gone", earlier.filter(({ sentenceId }) => sentenceId !== "c")],
  ])("gives for %s what a first computation gives", (_case, records) => {
    const cards = new ScheduledCards();
    dueSentences(sentences, earlier, now, cards);
    expect(dueSentences(sentences, records, now, cards).map(({ id }) => id)).toEqual(
      afresh(records),
    );
  });
});

describe("dueCountAcrossLibraries", () => {
  it("counts each library's due sentences from its own records only", () => {
    const failed = (filePath: string, sentenceId: string): ReviewRecordRow => ({
      filePath,
      ...record(sentenceId, now - DAY, { hintCount: 30 }),
    });
    const records = [failed("a.yaml", "1"), failed("a.yaml", "2"), failed("b.yaml", "3")];
    const libraries = [
      library("a.yaml", ["1", "2", "3"].map(sentence)),
      library("b.yaml", ["1", "2"].map(sentence)),
    ];
    const dueTimes = dueTimesFromAll(libraries, records, undefined, new ScheduledCards());
    expect(dueCountAcrossLibraries(libraries, dueTimes, now)).toBe(2);
  });
});
