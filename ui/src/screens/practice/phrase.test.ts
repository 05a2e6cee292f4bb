import { describe, expect, it } from "vitest";
import { clauseEnds, shareOf, stuckPhrase } from "./phrase";

const sentence = "I went to the station, and then I took the train to the city.";

describe("stuckPhrase", () => {
  it.each<[string, number, string | undefined]>([
    ["at the start", 0, "I went to the station,"],
    ["in the middle of a word", 16, "station,"],
    ["at the start of a word", 10, "the station,"],
    ["at a space: the word before", 9, "to the station,"],
    ["at the space after a comma", 22, "station,"],
    ["the second clause", 30, "then I took the train to the city."],
    ["the last word", 58, "city."],
    ["the last character", sentence.length - 1, "city."],
    ["after completion: the whole sentence", sentence.length, undefined],
  ])("%s", (_case, position, phrase) => {
    const range = stuckPhrase(sentence, position);
    expect(range && sentence.slice(range.from, range.to)).toBe(phrase);
  });

  it("ends a clause before a clause word only after four words", () => {
    const text = "We left early because it was raining when we woke.";
    expect(clauseEnds(text)).toEqual([37, text.length]);
    const range = stuckPhrase("Bread and butter and jam.", 6);
    expect(range && "Bread and butter and jam.".slice(range.from, range.to)).toBe(
      "and butter and jam.",
    );
  });

  it("gives a recording's part as a share of the sentence", () => {
    expect(shareOf("abcd efgh", { from: 5, to: 9 })).toEqual({ fromRatio: 5 / 9, toRatio: 1 });
  });
});
