import type { SentenceInfo } from "../client/types";

// The key a sentence is stored and matched under: its id, or its text when
// it has none.
export function sentenceKey(sentence: Pick<SentenceInfo, "id" | "text">): string {
  return sentence.id ?? sentence.text;
}

// A piece between spaces: leading non-letters, a core that starts and ends
// with an ASCII letter, trailing non-letters. A one-letter core does not
// match, so "I," stays whole.
const piecePattern = /^([^A-Za-z]*)([A-Za-z][\s\S]*[A-Za-z])([^A-Za-z]*)$/;

// Splits a sentence into words, their surrounding punctuation and the single
// spaces between them, so that a looked-up word can be matched exactly.
export function sentenceTokens(text: string): string[] {
  return text.split(" ").flatMap((piece, index) => {
    const match = piecePattern.exec(piece);
    const parts = match ? match.slice(1) : [piece];
    const separator = index > 0 ? [" "] : [];
    return [...separator, ...parts.filter((part) => part !== "")];
  });
}

// Whether a token of sentenceTokens is a word rather than a space or
// punctuation.
export const isWordToken = (token: string) => /[A-Za-z]/.test(token);

// Leading and trailing characters that are not ASCII letters: a looked-up
// "world," is kept as "world".
export const trimNonLetters = (text: string) => text.replace(/^[^A-Za-z]+|[^A-Za-z]+$/g, "");
