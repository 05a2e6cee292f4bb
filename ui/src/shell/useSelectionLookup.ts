import { useEffect, useRef } from "react";

// While the calling screen is shown, every mouse-up takes the selected text,
// clears the selection (also when it is empty) and hands a non-empty text,
// untrimmed, to the callback.
export function useSelectionLookup(callback: (text: string) => void): void {
  const current = useRef(callback);
  current.current = callback;

  useEffect(() => {
    const onMouseUp = () => {
      const selection = document.getSelection();
      const text = selection?.toString() ?? "";
      selection?.removeAllRanges();
      if (text !== "") current.current(text);
    };
    document.addEventListener("mouseup", onMouseUp);
    return () => document.removeEventListener("mouseup", onMouseUp);
  }, []);
}
