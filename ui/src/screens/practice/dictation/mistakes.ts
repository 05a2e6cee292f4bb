import type { StudyMistake } from "../../../client/types";

// Characters by code point, so that positions match what the learner sees.
const chars = (text: string) => [...text];

// The mistake made by typing `typed` after `before`, when `before` was on
// track and the result is not: a wrong character, a wrong space, a period in
// place of a space. Keys typed while the input is already wrong are refused
// before they get here, so they are never counted.
export function mistakeOf(answer: string, before: string, typed: string): StudyMistake | undefined {
  if (!answer.startsWith(before) || answer.startsWith(before + typed)) return undefined;
  const position = chars(before).length;
  return { position, expected: chars(answer)[position] ?? "", typed };
}
