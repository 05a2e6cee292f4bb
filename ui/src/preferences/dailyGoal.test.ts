import { describe, expect, it } from "vitest";
import { goalPercent, parseDailyGoal } from "./dailyGoal";

describe("daily goal", () => {
  it.each([
    ["1", 1],
    ["500", 500],
    [" 20 ", 20],
    ["0", undefined],
    ["501", undefined],
    ["-5", undefined],
    ["2.5", undefined],
    ["1e2", undefined],
    ["", undefined],
    ["abc", undefined],
  ])("reads %j as %s", (text, goal) => {
    expect(parseDailyGoal(text)).toBe(goal);
  });

  it.each([
    [0, 20, 0],
    [5, 20, 25],
    [20, 20, 100],
    [45, 20, 100],
  ])("%s done of %s fills %s %% of the bar", (done, goal, percent) => {
    expect(goalPercent(done, goal)).toBe(percent);
  });
});
