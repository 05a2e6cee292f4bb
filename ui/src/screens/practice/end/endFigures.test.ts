import { describe, expect, it } from "vitest";
import type { SentenceInfo } from "../../../client/types";
import type { ResultRecord } from "../PracticeState";
import { achievement } from "./achievement";
import { resultRows } from "./resultRows";

describe("achievement", () => {
  it.each([
    ["7 of 9 completed", 9, 7, 1, { completed: 7, studying: 1, rest: 1, ratio: 77 }],
    ["all completed", 4, 4, 0, { completed: 4, studying: 0, rest: 0, ratio: 100 }],
    ["an empty library", 0, 0, 0, { completed: 0, studying: 0, rest: 0, ratio: 0 }],
    ["records of removed sentences", 0, 2, 1, { completed: 2, studying: 1, rest: 0, ratio: 0 }],
  ])("%s", (_, total, completed, studying, expected) => {
    expect(achievement(total, completed, studying)).toEqual(expected);
  });
});

describe("resultRows", () => {
  const sentences: SentenceInfo[] = [
    { id: "one", text: "One.", translation: "一" },
    { id: null, text: "Two.", translation: "二" },
    { id: "three", text: "Three.", translation: "三" },
  ];
  const result = (id: string): ResultRecord => ({ id, audioCount: 0, hintCount: 0, durationMs: 1 });

  it("pairs each result with its sentence in completion order, by id or by text", () => {
    const rows = resultRows(sentences, [result("three"), result("Two."), result("one")]);
    expect(rows.map((row) => row.sentence.translation)).toEqual(["三", "二", "一"]);
    expect(rows[1].result).toEqual(result("Two."));
  });

  it("leaves out a result whose sentence is no longer in the library", () => {
    expect(resultRows(sentences, [result("gone"), result("one")])).toHaveLength(1);
  });
});
