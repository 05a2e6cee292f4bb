import { act, screen } from "@testing-library/react";
import { renderWithProviders } from "../test/render";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CountUpDuration, CountUpNumber } from "./CountUp";
import { easeInOutExpo } from "./useCountUp";

describe("easeInOutExpo", () => {
  it.each([
    [0, 0],
    [0.25, 2 ** -5 / 2],
    [0.5, 0.5],
    [0.75, (2 - 2 ** -5) / 2],
    [1, 1],
  ])("at %f is %f", (x, y) => {
    expect(easeInOutExpo(x)).toBeCloseTo(y, 10);
  });
});

describe("count-up pieces", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  const advance = (ms: number) =>
    act(() => {
      vi.advanceTimersByTime(ms);
    });

  it("counts from 0 and ends exactly at the target", () => {
    renderWithProviders(<CountUpNumber caption="学習した回数" value={1234} />);
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("0");

    advance(350);
    const midway = Number(screen.getByRole("heading", { level: 1 }).textContent);
    expect(midway).toBeGreaterThan(0);
    expect(midway).toBeLessThan(1234);

    advance(400);
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("1234");
    expect(screen.getByText("学習した回数")).toBeInTheDocument();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("shows a target of 0 at once without a timer", () => {
    renderWithProviders(<CountUpNumber caption="学習した日数" value={0} />);
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("0");
    expect(vi.getTimerCount()).toBe(0);
  });

  it("honours transitionMs", () => {
    renderWithProviders(<CountUpNumber caption="c" value={10} transitionMs={100} />);
    advance(101);
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("10");
  });

  it("counts a duration and shows it as mm:ss", () => {
    renderWithProviders(<CountUpDuration caption="学習時間" valueMs={125_000} />);
    expect(screen.getByRole("heading", { level: 2 })).toHaveTextContent("00:00");
    advance(800);
    expect(screen.getByRole("heading", { level: 2 })).toHaveTextContent("02:05");
  });
});
