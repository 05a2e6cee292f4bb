import { useEffect, useRef } from "react";

export interface KeyHandler {
  on: (event: KeyboardEvent) => boolean;
  do: (event: KeyboardEvent) => void;
}

// Key tests used by the screens' handler lists. Keys compare exactly
// ("s" is not "S"); no modifier is examined except Ctrl for `ctrlKey`.
export const keyIs =
  (key: string) =>
  (event: KeyboardEvent): boolean =>
    event.key === key;

export const isPrintableKey = (event: KeyboardEvent): boolean => [...event.key].length === 1;

export const ctrlKey =
  (letter: string) =>
  (event: KeyboardEvent): boolean =>
    event.ctrlKey && event.key === letter;

// While the calling screen is shown, offers every key press in the document
// to the handlers in order; the first that matches runs and the default
// action is prevented. No match leaves the event alone.
export function useKeyHandlers(handlers: readonly KeyHandler[]): void {
  const current = useRef(handlers);
  current.current = handlers;

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      console.log("keydown", event.key, event);
      const handler = current.current.find((candidate) => candidate.on(event));
      if (!handler) return;
      event.preventDefault();
      handler.do(event);
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, []);
}
