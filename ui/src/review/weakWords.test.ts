import { describe, expect, it } from "vitest";
import { countWeakWords, wordsWithMistakes } from "./weakWords";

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
