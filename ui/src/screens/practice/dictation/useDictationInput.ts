import { useRef, useState } from "react";
import { ctrlKey, isPrintableKey, keyIs, useKeyHandlers } from "../../../shell/useKeyHandlers";

export interface DictationActions {
  onGoNext: () => void;
  onCompleted: () => void;
  onHint: () => void;
  onExtraAudio: () => void;
  playAudio: () => void;
}

export interface DictationInput {
  input: string;
  done: boolean;
  onTrack: boolean;
  hint: () => void;
  replay: () => void;
}

// Characters by code point, so that a hint never splits a character.
const chars = (text: string) => [...text];

// The typed input of one sentence and its keys. The input is kept in a ref
// as well as in state: keys are handled one at a time, each against the
// input the previous one left, even before React has re-rendered.
export function useDictationInput(answer: string, actions: DictationActions): DictationInput {
  const [input, setInput] = useState("");
  const latest = useRef(input);
  const done = input === answer;
  const onTrack = answer.startsWith(input);

  const change = (next: string) => {
    latest.current = next;
    setInput(next);
    if (next === answer) {
      actions.onCompleted();
      actions.playAudio();
    }
  };
  const isDone = () => latest.current === answer;
  const canType = () => !isDone() && answer.startsWith(latest.current);

  const replay = () => {
    actions.playAudio();
    if (!isDone()) actions.onExtraAudio();
  };
  const hint = () => {
    if (!canType()) return;
    actions.onHint();
    change(latest.current + chars(answer)[chars(latest.current).length]);
  };

  useKeyHandlers([
    { on: (e) => keyIs("Enter")(e) && isDone(), do: () => actions.onGoNext() },
    {
      on: (e) => keyIs("Backspace")(e) && !isDone(),
      do: () => change(chars(latest.current).slice(0, -1).join("")),
    },
    { on: ctrlKey("s"), do: replay },
    { on: (e) => ctrlKey("d")(e) && canType(), do: hint },
    { on: (e) => isPrintableKey(e) && canType(), do: (e) => change(latest.current + e.key) },
  ]);

  return { input, done, onTrack, hint, replay };
}
