import { describe, expect, it } from "vitest";
import { toSnakeKeys } from "./keys";
import {
  buffersOf,
  lastRecordOf,
  recordColumns,
  recordColumnsFromBridge,
  recordColumnsFromPacked,
  recordRows,
} from "./recordColumns";
import { packedRecordAnswer } from "../test/studyLog";
import type { ReviewRecordRow } from "./types";

const row = (typed: Partial<ReviewRecordRow & { id: number }> = {}) => ({
  filePath: "a.yaml",
  sentenceId: "s1",
  hintCount: 0,
  audioCount: 0,
  durationMs: 4000,
  createdAt: Date.UTC(2025, 0, 1),
  mistakeCount: 0,
  playbackRate: 1,
  phrasePauses: 0,
  ...typed,
});

// 600 records of 300 files, each with a sentence id of its own.
const manyFiles = Array.from({ length: 600 }, (_, i) =>
  row({ id: i + 1, filePath: `lib-${i % 300}.yaml`, sentenceId: `s${i}` }),
);

describe("recordColumns", () => {
  it.each<[string, ReturnType<typeof row>[]]>([
    ["no record", []],
    [
      "nulls beside zeros and ones",
      [
        row({ mistakeCount: null, playbackRate: null, phrasePauses: null }),
        row({ mistakeCount: 0, playbackRate: 1, phrasePauses: 1 }),
        row({ mistakeCount: null, playbackRate: 0.75, phrasePauses: 0 }),
      ],
    ],
    [
      "times past 32 bits, before 1970 and with fractions",
      [row({ createdAt: 2 ** 53 - 1 }), row({ createdAt: -86_400_000 }), row({ createdAt: 0.5 })],
    ],
    // Each the value standing for null in the type just large enough for it.
    ...[255, 65_535, 2 ** 32 - 1].map((count): [string, ReturnType<typeof row>[]] => [
      `a count of ${count} beside a null`,
      [row({ mistakeCount: count }), row({ mistakeCount: null })],
    ]),
    ["negative and fractional counts", [row({ audioCount: -1 }), row({ durationMs: 1.5 })]],
    ["a count alone over a small type's range", [row(), row({ durationMs: 70_000 })]],
    ["ids and many files and sentences", manyFiles],
  ])("gives back the rows of %s as they were", (_case, rows) => {
    expect(recordRows(recordColumns(rows))).toEqual(rows);
  });

  it("reads a missing value as null and true and false as 1 and 0", () => {
    const columns = recordColumns([
      { ...row(), mistakeCount: undefined, phrasePauses: true },
      { ...row(), playbackRate: undefined, phrasePauses: false },
    ]);
    expect(recordRows(columns)).toEqual([
      row({ mistakeCount: null, phrasePauses: 1 }),
      row({ playbackRate: null, phrasePauses: 0 }),
    ]);
  });

  it("holds each file path and sentence id once", () => {
    const { filePath, sentenceId } = recordColumns(manyFiles);
    expect(filePath.values).toHaveLength(300);
    expect(sentenceId.values).toHaveLength(600);
  });

  it("reads the bridge's snake_case rows as the page's rows", () => {
    const rows = manyFiles.slice(0, 3);
    expect(recordColumnsFromBridge(toSnakeKeys.conv(rows))).toEqual(recordColumns(rows));
    expect(() => recordColumnsFromBridge({ rows })).toThrow("not a list of rows");
  });

  it("says where its last record stands, and that a part without ids cannot", () => {
    expect(lastRecordOf(recordColumns(manyFiles))).toEqual({
      createdAt: manyFiles[599].createdAt,
      id: 600,
    });
    expect(() => lastRecordOf(recordColumns([row()]))).toThrow();
    expect(() => lastRecordOf(recordColumns([]))).toThrow();
  });

  it("hands over every buffer: once transferred, nothing of the part is left", () => {
    const columns = recordColumns(manyFiles);
    const moved = structuredClone(columns, { transfer: buffersOf(columns) });
    expect(recordRows(moved)).toEqual(manyFiles);
    expect(buffersOf(columns).map(({ byteLength }) => byteLength)).toEqual(
      buffersOf(columns).map(() => 0),
    );
  });
});

describe("recordColumnsFromPacked", () => {
  const logged = (rows: ReturnType<typeof row>[]) =>
    rows.map((record, i) => ({ id: i + 1, ...record }));

  it.each<[string, ReturnType<typeof row>[]]>([
    ["no record", []],
    ["one record", [row()]],
    [
      "nulls beside zeros and ones",
      [
        row({ mistakeCount: null, playbackRate: null, phrasePauses: null }),
        row({ mistakeCount: 0, playbackRate: 1, phrasePauses: 1 }),
        row({ mistakeCount: null, playbackRate: 0.75, phrasePauses: 0 }),
      ],
    ],
    [
      "times before 1970 and past 32 bits, two at the same time",
      [row({ createdAt: -86_400_000 }), row({ createdAt: 2 ** 40 }), row({ createdAt: 2 ** 40 })],
    ],
    [
      "texts with commas, quotes and other scripts",
      [row({ filePath: 'a, "b".yaml', sentenceId: "s,1" }), row({ filePath: "日本.yaml" })],
    ],
    ["many files and sentences", manyFiles.map(({ id: _id, ...record }) => record)],
  ])("gives back the records of %s as they were", (_case, rows) => {
    const records = logged(rows);
    expect(recordRows(recordColumnsFromPacked(packedRecordAnswer(records)))).toEqual(records);
  });

  // quote() writes a real in 15 digits when they give it back exactly, else
  // in 21 (0.1 + 0.2 is not 0.3).
  it("reads a rate as the database quotes it, exactly", () => {
    const [answer] = packedRecordAnswer(logged([row(), row(), row()])) as Record<string, unknown>[];
    const columns = recordColumnsFromPacked([
      { ...answer, playback_rate: "0.7,NULL,3.00000000000000044409e-01" },
    ]);
    expect(recordRows(columns).map(({ playbackRate }) => playbackRate)).toEqual([
      0.7,
      null,
      0.1 + 0.2,
    ]);
  });

  it.each<[string, (answer: Record<string, unknown>) => unknown]>([
    ["no row", () => []],
    ["two rows", (answer) => [answer, answer]],
    ["rows of records", (answer) => [{ ...answer, count: undefined }]],
    ["a column short of the count", (answer) => [{ ...answer, hint_count: "0,0" }]],
    ["texts short of the count", (answer) => [{ ...answer, sentence_id: '["s1"]' }]],
    ["records out of log order", (answer) => [{ ...answer, id: "1,3,2" }]],
  ])("refuses %s", (_case, spoil) => {
    const rows = [row(), row(), row()];
    const [answer] = packedRecordAnswer(logged(rows)) as Record<string, unknown>[];
    expect(() => recordColumnsFromPacked(spoil(answer))).toThrow();
  });
});
