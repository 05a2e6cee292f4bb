import { describe, expect, it } from "vitest";
import type { RecentMistakePosition } from "../client/types";
import { libraryOf } from "../test/reviewFixtures";
import {
  countWeakWords,
  sentenceMistakes,
  weakWordsFromDate,
  wordsWithMistakes,
} from "./weakWords";

describe("wordsWithMistakes", () => {
  // "Hello, world. I, too." has the tokens Hello / , / space / world / . /
  // space / I, / space / too / .
  const text = "Hello, world. I, too.";
  it.each<[string, number[], string[]]>([
    ["a letter of a word", [1], ["Hello"]],
    ["the first and the last letter", [0, 11], ["Hello", "world"]],
    ["two mistakes in one word count it once", [7, 9], ["world"]],
    ["a space belongs to no word", [6, 13], []],
    ["punctuation beside a word belongs to no word", [5, 12], []],
    ["a one-letter word keeps its punctuation", [15], ["I,"]],
    ["a position past the end", [21, 99], []],
  ])("%s", (_case, positions, words) => {
    expect(wordsWithMistakes(text, positions)).toEqual(words);
  });

  it("counts positions by character, as the dictation does, past a character outside the BMP", () => {
    // "🎵" is one character but two UTF-16 units: "dog" is at 8 to 10.
    expect(wordsWithMistakes("🎵 cat 🎵 dog", [9])).toEqual(["dog"]);
  });
});

describe("countWeakWords", () => {
  it("counts the sentences with mistakes in each word, most frequent first, up to the limit", () => {
    const studied = [
      { text: "the cat sat", positions: [4, 8] },
      { text: "the cat ran", positions: [5] },
      { text: "a dog sat", positions: [6, 3] },
      { text: "the cat", positions: [] },
    ];
    expect(countWeakWords(studied, 2)).toEqual([
      { word: "cat", count: 2 },
      { word: "sat", count: 2 },
    ]);
    expect(countWeakWords(studied, 20)).toEqual([
      { word: "cat", count: 2 },
      { word: "sat", count: 2 },
      { word: "dog", count: 1 },
    ]);
  });
});

describe("sentenceMistakes", () => {
  const library = (relativePath: string, sentences: { id?: string; text: string }[]) =>
    libraryOf(
      relativePath,
      sentences.map((s) => ({ ...s, translation: "" })),
    );
  const libraries = [
    library("a.yaml", [{ id: "1", text: "the cat sat" }, { text: "no id here" }]),
    library("b.yaml", [{ id: "1", text: "a dog ran" }]),
  ];
  const row = (studyLogId: number, filePath: string, sentenceId: string, position: number) =>
    ({ studyLogId, filePath, sentenceId, position }) as RecentMistakePosition;

  it("gathers each record's positions with the text of its own library's sentence", () => {
    const rows = [
      row(1, "a.yaml", "1", 4),
      row(1, "a.yaml", "1", 9),
      row(2, "b.yaml", "1", 2),
      row(3, "a.yaml", "no id here", 0),
      row(4, "gone.yaml", "1", 0),
      row(5, "a.yaml", "removed", 0),
      row(6, "a.yaml", "1", 0),
    ];
    expect(sentenceMistakes(rows, libraries)).toEqual([
      { text: "the cat sat", positions: [4, 9] },
      { text: "a dog ran", positions: [2] },
      { text: "no id here", positions: [0] },
      { text: "the cat sat", positions: [0] },
    ]);
  });
});

describe("weakWordsFromDate", () => {
  it.each([
    ["mid-month", new Date(2025, 5, 30, 23, 59), "2025-06-01"],
    ["across a month and a year", new Date(2025, 0, 10, 0, 0), "2024-12-12"],
  ])("gives the first of the thirty days ending today, %s", (_case, now, first) => {
    expect(weakWordsFromDate(now)).toBe(first);
  });
});
