import { useCallback, useMemo, useRef, useState } from "react";
import type { StudyMistake } from "../../../client/types";
import { ctrlKey, isPrintableKey, keyIs, useKeyHandlers } from "../../../shell/useKeyHandlers";
import { type KeyboardForm, keyboardForm, typedCharacters } from "./keyboardForm";
import { stuckPhrase, type PhraseRange } from "../phrase";
import { mistakeOf } from "./mistakes";

export interface DictationActions {
  onGoNext: () => void;
  onCompleted: () => void;
  onHint: () => void;
  onExtraAudio: () => void;
  playAudio: () => void;
  playPhrase?: (phrase: PhraseRange) => void;
  // Ctrl+p: pauses between phrases on or off. Handled here, ahead of the
  // typed keys, so that the shortcut is never taken for a typed "p".
  togglePhrasePauses?: () => void;
  onMistake?: (mistake: StudyMistake) => void;
}

export interface DictationInput {
  // The sentence as the learner types it; `input` is compared with it.
  form: KeyboardForm;
  input: string;
  done: boolean;
  onTrack: boolean;
  hint: () => void;
  replay: () => void;
  replayPhrase: () => void;
}

// Characters by code point, so that Backspace never splits a character.
const chars = (text: string) => [...text];

// The sentence's own text index (UTF-16) of a position of its keyboard form:
// the phrases are parts of the sentence as spoken.
function sentenceIndex(form: KeyboardForm, position: number): number {
  const at = form.sentencePositions[position] ?? form.sentence.length;
  return form.sentence.slice(0, at).join("").length;
}

// The typed input of one sentence and its keys, against the sentence's
// keyboard form: a key counts as what a keyboard types (a full-width letter
// as its ASCII one), and a base letter counts as its letter with a
// diacritic. The input is kept in a ref
// as well as in state: keys are handled one at a time, each against the
// input the previous one left, even before React has re-rendered. `hint` and
// `replay` keep their identity across renders, so that what they are handed
// to is not redrawn on every key.
export function useDictationInput(sentence: string, actions: DictationActions): DictationInput {
  const form = useMemo(() => keyboardForm(sentence), [sentence]);
  const answer = form.text;
  const [input, setInput] = useState("");
  const latest = useRef(input);
  const latestActions = useRef(actions);
  latestActions.current = actions;

  const change = useCallback(
    (next: string) => {
      latest.current = next;
      setInput(next);
      if (next === answer) {
        latestActions.current.onCompleted();
        latestActions.current.playAudio();
      }
    },
    [answer],
  );
  const isDone = useCallback(() => latest.current === answer, [answer]);
  const canType = useCallback(
    () => !isDone() && answer.startsWith(latest.current),
    [answer, isDone],
  );

  const replay = useCallback(() => {
    latestActions.current.playAudio();
    if (!isDone()) latestActions.current.onExtraAudio();
  }, [isDone]);
  // The phrase at the typed position, counted as one replay as the whole
  // sentence is; once the sentence is done, the whole of it.
  const replayPhrase = useCallback(() => {
    const { playAudio, playPhrase, onExtraAudio } = latestActions.current;
    const phrase = stuckPhrase(sentence, sentenceIndex(form, chars(latest.current).length));
    if (phrase && playPhrase) playPhrase(phrase);
    else playAudio();
    if (!isDone()) onExtraAudio();
  }, [form, sentence, isDone]);
  const typeKey = useCallback(
    (key: string) => {
      for (const typed of typedCharacters(form, chars(latest.current).length, key)) {
        if (!canType()) return;
        const mistake = mistakeOf(form, chars(latest.current).length, typed);
        if (mistake) latestActions.current.onMistake?.(mistake);
        change(latest.current + typed);
      }
    },
    [form, canType, change],
  );
  const hint = useCallback(() => {
    if (!canType()) return;
    latestActions.current.onHint();
    change(latest.current + form.characters[chars(latest.current).length]);
  }, [form, canType, change]);

  useKeyHandlers([
    { on: (e) => keyIs("Enter")(e) && isDone(), do: () => latestActions.current.onGoNext() },
    {
      on: (e) => keyIs("Backspace")(e) && !isDone(),
      do: () => change(chars(latest.current).slice(0, -1).join("")),
    },
    { on: ctrlKey("s"), do: replay },
    { on: (e) => e.ctrlKey && e.shiftKey && e.key.toLowerCase() === "s", do: replayPhrase },
    { on: (e) => ctrlKey("d")(e) && canType(), do: hint },
    { on: ctrlKey("p"), do: () => latestActions.current.togglePhrasePauses?.() },
    { on: (e) => isPrintableKey(e) && canType(), do: (e) => typeKey(e.key) },
  ]);

  return {
    form,
    input,
    done: input === answer,
    onTrack: answer.startsWith(input),
    hint,
    replay,
    replayPhrase,
  };
}
