import { describe, expect, it } from "vitest";
import { keyboardForm, typedCharacters } from "./keyboardForm";
import { mistakeOf } from "./mistakes";

describe("the keyboard form of a sentence", () => {
  it.each([
    [
      "apostrophes and primes",
      "It\u2019s \u2018a\u2019 \u201Ab \u02BCc 5\u2032",
      "It's 'a' 'b 'c 5'",
    ],
    ["double quotes", "\u201Ca\u201D \u201Eb\u201D 5\u2033", '"a" "b" 5"'],
    ["dashes and minus signs", "a\u2013b\u2014c\u2015d\u2212e\u2010f", "a-b-c-d-e-f"],
    ["an ellipsis", "Well\u2026", "Well..."],
    ["special spaces", "a\u00A0b\u202Fc\u2009d\u3000e", "a b c d e"],
    ["full-width letters and digits", "\uFF21\uFF5A\uFF10\uFF19", "Az09"],
    ["full-width signs", "\uFF01\uFF1F\uFF0C\uFF0E\uFF1A\uFF1B\uFF08\uFF09", "!?,.:;()"],
    [
      "letters with a diacritic, which stay",
      "caf\u00E9 ma\u00F1ana \u00FCber \u00E7a \u00F8l",
      "café mañana über ça øl",
    ],
    ["a letter with a combining mark, composed", "cafe\u0301", "café"],
    ["plain ASCII, unchanged", 'Hello, world! (1-2) "ok"', 'Hello, world! (1-2) "ok"'],
    ["an empty sentence", "", ""],
  ])("replaces %s", (_group, sentence, typed) => {
    expect(keyboardForm(sentence).text).toBe(typed);
  });

  it("maps each position back to the sentence's own characters", () => {
    const form = keyboardForm("\u201CHi\u201D\u2026 e\u0301\uD83D\uDE00x");
    expect(form.text).toBe('"Hi"... é😀x');
    expect(form.sentencePositions).toEqual([0, 1, 2, 3, 4, 4, 4, 5, 6, 8, 9]);
  });

  it.each([
    ["a full-width key", "Ab", 0, "\uFF21", ["A"]],
    ["a straight apostrophe for a curly one", "It\u2019s", 2, "'", ["'"]],
    ["a curly apostrophe for a straight one", "It's", 2, "\u2019", ["'"]],
    ["the base letter for a letter with a diacritic", "caf\u00E9", 3, "e", ["é"]],
    ["the letter itself, typed with a dead key", "caf\u00E9", 3, "\u00E9", ["é"]],
    ["the base letter of ø", "\u00F8l", 0, "o", ["ø"]],
    ["a letter with a diacritic for a plain letter", "cafe", 3, "\u00E9", ["é"]],
    ["a wrong letter", "Hat", 1, "x", ["x"]],
    ["an ellipsis key, as three periods", "Oh...", 2, "\u2026", [".", ".", "."]],
  ])("types %s", (_case, sentence, position, key, typed) => {
    expect(typedCharacters(keyboardForm(sentence), position, key)).toEqual(typed);
  });

  it.each([
    ["after a curly apostrophe", "It\u2019s a test", 3, "x", 3, "s"],
    ["in the middle of an ellipsis", "So\u2026 yes", 3, ",", 2, "\u2026"],
    ["after an ellipsis", "So\u2026 yes", 5, "x", 3, " "],
    ["on a letter with a diacritic", "caf\u00E9 au", 3, "a", 3, "\u00E9"],
    ["after a decomposed letter", "cafe\u0301 au", 4, "x", 5, " "],
    ["after an astral character", "\uD83D\uDE00 ok", 2, "x", 2, "o"],
  ])(
    "puts a mistake %s at the sentence's own position",
    (_case, sentence, at, typed, position, expected) => {
      expect(mistakeOf(keyboardForm(sentence), at, typed)).toEqual({ position, expected, typed });
    },
  );

  it("finds no mistake in a key the form accepts", () => {
    const form = keyboardForm("It\u2019s");
    expect(mistakeOf(form, 2, typedCharacters(form, 2, "'")[0])).toBeUndefined();
  });
});
