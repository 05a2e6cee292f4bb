import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { formatMinutesSeconds } from "../../../shell/format";
import { Stopwatch, useStopwatch } from "./Stopwatch";
import { studyTimeMs } from "./StudyStatus";

function Reading() {
  const { isRunning, sinceMs } = useStopwatch();
  return <output data-testid="reading">{`${isRunning} ${sinceMs}`}</output>;
}

const reading = () => screen.getByTestId("reading").textContent;
const advance = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

describe("Stopwatch", () => {
  const start = new Date("2026-12-16T10:00:00Z").getTime();
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(start);
  });
  afterEach(() => vi.useRealTimers());

  const watch = (isRunning: boolean, startedMs: number) => (
    <Stopwatch isRunning={isRunning} startedMs={startedMs} intervalMs={100}>
      <Reading />
    </Stopwatch>
  );

  it("samples the clock every 100 ms while running", () => {
    render(watch(true, start));
    expect(reading()).toBe("true 0");
    advance(99);
    expect(reading()).toBe("true 0");
    advance(1);
    expect(reading()).toBe("true 100");
    advance(250);
    expect(reading()).toBe("true 300");
  });

  it("keeps its last reading when stopped and reads 0 after the start moves forward", () => {
    const { rerender } = render(watch(true, start));
    advance(1200);
    rerender(watch(false, start));
    advance(5000);
    expect(reading()).toBe("false 1200");
    rerender(watch(true, start + 6200));
    expect(reading()).toBe("true 0");
    advance(100);
    expect(reading()).toBe("true 100");
  });
});

describe("study time", () => {
  const results = (...durations: number[]) =>
    durations.map((durationMs) => ({ id: "x", audioCount: 0, hintCount: 0, durationMs }));

  it.each([
    ["nothing yet", results(), { isRunning: true, sinceMs: 0 }, "00:00"],
    ["finished plus running", results(61_000, 4_000), { isRunning: true, sinceMs: 5_500 }, "01:10"],
    ["finished only while stopped", results(61_000), { isRunning: false, sinceMs: 9_000 }, "01:01"],
    ["wrapping at one hour", results(3_599_000), { isRunning: true, sinceMs: 1_000 }, "00:00"],
    ["past one hour", results(3_599_000), { isRunning: true, sinceMs: 62_000 }, "01:01"],
  ])("%s", (_name, finished, stopwatch, shown) => {
    expect(formatMinutesSeconds(studyTimeMs(finished, stopwatch))).toBe(shown);
  });
});
