import { describe, expect, it } from "vitest";
import type { SentenceInfo, StudyLogSentenceSummary } from "../../../client/types";
import { randomSentences, runSize, unstudiedSentences, weakSentences } from "./sentenceChoices";

const sentence = (id: string | null, text = `text of ${id}`): SentenceInfo => ({
  id,
  text,
  translation: "",
});
const row = (sentenceId: string, isStudying: 0 | 1): StudyLogSentenceSummary => ({
  sentenceId,
  isStudying,
  isCompleted: isStudying === 1 ? 0 : 1,
  createdAt: 0,
});
const keys = (sentences: SentenceInfo[]) => sentences.map((s) => s.id ?? s.text);

describe("choosing the sentences of a run", () => {
  const library = [
    sentence("a"),
    sentence("b"),
    sentence(null, "No id here."),
    sentence("c"),
    sentence("d"),
  ];
  const summaries = [row("b", 1), row("No id here.", 0), row("d", 1), row("gone", 1)];

  it.each([
    ["unstudied, all of them", unstudiedSentences, 10, ["a", "c"]],
    ["unstudied, the first one", unstudiedSentences, 1, ["a"]],
    ["weak, in library order", weakSentences, 10, ["b", "d"]],
    ["weak, the first one", weakSentences, 1, ["b"]],
    ["nothing for a size of 0", weakSentences, 0, []],
  ] as const)("%s", (_, choose, n, expected) => {
    expect(keys(choose(library, summaries, n))).toEqual(expected);
  });

  it("matches a sentence without an id to its records by its text", () => {
    expect(keys(unstudiedSentences(library, [], 10))).toContain("No id here.");
    expect(keys(unstudiedSentences(library, summaries, 10))).not.toContain("No id here.");
    expect(keys(weakSentences(library, [row("No id here.", 1)], 10))).toEqual(["No id here."]);
  });

  it.each([
    [25, 10],
    [3, 3],
    [0, 0],
    // Records of sentences no longer in the library can make the count negative.
    [-2, 0],
  ])("announces and takes at most 10: runSize(%i) is %i", (count, size) => {
    expect(runSize(count)).toBe(size);
  });
});

describe("random choice", () => {
  const draws = (values: number[]) => {
    let next = 0;
    return () => values[next++];
  };

  it("orders the sentences by their draws, smallest first", () => {
    const four = ["w", "x", "y", "z"].map((id) => sentence(id));
    expect(keys(randomSentences(four, draws([0.7, 0.1, 0.9, 0.3])))).toEqual(["x", "z", "w", "y"]);
  });

  it("takes 10 of a larger library, every one of a smaller", () => {
    const many = Array.from({ length: 25 }, (_, i) => sentence(`s${i}`));
    const chosen = randomSentences(many);
    expect(chosen).toHaveLength(10);
    expect(new Set(keys(chosen)).size).toBe(10);
    expect(randomSentences(many.slice(0, 4))).toHaveLength(4);
    expect(randomSentences([])).toEqual([]);
  });
});
