import { useEffect, useRef, useState } from "react";

export function easeInOutExpo(x: number): number {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  return x < 0.5 ? 2 ** (20 * x - 10) / 2 : (2 - 2 ** (-20 * x + 10)) / 2;
}

// The value shown while counting up from 0 to `target` over `transitionMs`,
// timed from the first showing. A 1 ms timer runs while the shown value is
// below the target; a target of 0 (or less) is shown at once.
export function useCountUp(target: number, transitionMs: number): number {
  const startedAt = useRef<number | null>(null);
  startedAt.current ??= Date.now();
  const [shown, setShown] = useState(0);
  const reached = shown >= target;

  useEffect(() => {
    if (reached) return;
    const started = startedAt.current ?? Date.now();
    const timer = setInterval(() => {
      const progress = transitionMs > 0 ? Math.min(1, (Date.now() - started) / transitionMs) : 1;
      // At the end the target itself is shown, so a fractional target ends too.
      const value = progress >= 1 ? target : Math.floor(target * easeInOutExpo(progress));
      setShown(value);
      if (value >= target) clearInterval(timer);
    }, 1);
    return () => clearInterval(timer);
  }, [reached, target, transitionMs]);

  return Math.min(shown, target);
}
