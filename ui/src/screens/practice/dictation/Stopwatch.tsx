import {
  createContext,
  type ReactNode,
  useCallback,
  useContext,
  useEffect,
  useRef,
  useState,
} from "react";

export interface StopwatchReading {
  isRunning: boolean;
  sinceMs: number;
}

export const StopwatchContext = createContext<StopwatchReading>({ isRunning: false, sinceMs: 0 });

export function useStopwatch(): StopwatchReading {
  return useContext(StopwatchContext);
}

// The same reading taken on demand, for callers that need it only when
// something happens and should not redraw on every tick.
const StopwatchReaderContext = createContext<() => StopwatchReading>(() => ({
  isRunning: false,
  sinceMs: 0,
}));

export function useStopwatchReader(): () => StopwatchReading {
  return useContext(StopwatchReaderContext);
}

export interface StopwatchProps {
  isRunning: boolean;
  startedMs: number;
  intervalMs: number;
  children?: ReactNode;
}

// Samples the clock every intervalMs while running and tells what it holds
// how long it has been since the start, as last sampled. Stopped, it keeps
// its last reading; a start moved forward reads 0 until the next sample.
export function Stopwatch({ isRunning, startedMs, intervalMs, children }: StopwatchProps) {
  const [sample, setSample] = useState(startedMs);

  useEffect(() => {
    if (!isRunning) return;
    const timer = setInterval(() => setSample(Date.now()), intervalMs);
    return () => clearInterval(timer);
  }, [isRunning, intervalMs]);

  const sinceMs = Math.max(sample - startedMs, 0);
  const reading = useRef<StopwatchReading>({ isRunning, sinceMs });
  reading.current = { isRunning, sinceMs };
  const read = useCallback(() => reading.current, []);
  return (
    <StopwatchReaderContext.Provider value={read}>
      <StopwatchContext.Provider value={{ isRunning, sinceMs }}>
        {children}
      </StopwatchContext.Provider>
    </StopwatchReaderContext.Provider>
  );
}
