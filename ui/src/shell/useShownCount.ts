import { useEffect, useState } from "react";

// How many of `total` items to show: `perFrame` at first, then `perFrame`
// more after each painted frame until all are, so that a long list is drawn
// a frame's worth at a time rather than in one long task of the page's thread
// (its first items, and what they ask of the backend, go first). The count
// never shrinks while the list grows or shrinks; it is capped at `total`.
export function useShownCount(total: number, perFrame: number): number {
  const [shown, setShown] = useState(perFrame);
  const more = shown < total;
  useEffect(() => {
    if (!more) return;
    let frame = requestAnimationFrame(() => {
      // The frame's callbacks run before it is painted: the next batch
      // follows the paint.
      frame = 0;
      timer = setTimeout(() => setShown((count) => count + perFrame), 0);
    });
    let timer: ReturnType<typeof setTimeout> | undefined;
    return () => {
      if (frame) cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [more, shown, perFrame]);
  return Math.min(shown, total);
}
