import type { StudyMistake } from "../../../client/types";
import type { KeyboardForm } from "./keyboardForm";

// The mistake made by typing `typed` at `position` of the sentence's
// keyboard form while the input before it is on track: a wrong character, a
// wrong space, a period in place of a space. Keys typed while the input is
// already wrong are refused before they get here, so they are never counted.
// The position and the expected character are the sentence's own, so that
// the mistake lands on the word the learner heard.
export function mistakeOf(
  form: KeyboardForm,
  position: number,
  typed: string,
): StudyMistake | undefined {
  if (typed === form.characters[position]) return undefined;
  const at = form.sentencePositions[position] ?? form.sentence.length;
  return { position: at, expected: form.sentence[at] ?? "", typed };
}
