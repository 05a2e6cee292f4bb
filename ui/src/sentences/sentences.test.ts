import { describe, expect, it } from "vitest";
import { sentenceKey, sentenceTokens } from "./sentences";

describe("sentenceKey", () => {
  it.each([
    [{ id: "s1", text: "Hi.", translation: "" }, "s1"],
    [{ id: null, text: "Hi.", translation: "" }, "Hi."],
    [{ text: "Hi.", translation: "" }, "Hi."],
  ])("of %o is %s", (sentence, key) => {
    expect(sentenceKey(sentence)).toBe(key);
  });
});

describe("sentenceTokens", () => {
  it.each([
    ["Hello, world.", ["Hello", ",", " ", "world", "."]],
    ["I, too.", ["I,", " ", "too", "."]],
    ["a b", ["a", " ", "b"]],
    ["Don't stop!", ["Don't", " ", "stop", "!"]],
    ['"(Quoted)" 42', ['"(', "Quoted", ')"', " ", "42"]],
    ["two  spaces", ["two", " ", " ", "spaces"]],
    [" edge ", [" ", "edge", " "]],
    ["", []],
  ])("splits %j", (text, tokens) => {
    expect(sentenceTokens(text)).toEqual(tokens);
  });
});
