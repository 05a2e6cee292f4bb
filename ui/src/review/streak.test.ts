import { describe, expect, it } from "vitest";
import { currentStreak } from "./streak";

// Noon on 10 June 2025, local time.
const now = new Date(2025, 5, 10, 12);

describe("currentStreak", () => {
  it.each<[string, string[], number]>([
    ["no study at all", [], 0],
    ["today alone", ["2025-06-10"], 1],
    ["today and the two days before", ["2025-06-08", "2025-06-09", "2025-06-10"], 3],
    ["up to yesterday, today not yet studied", ["2025-06-08", "2025-06-09"], 2],
    [
      "a gap breaks the run",
      ["2025-06-05", "2025-06-06", "2025-06-08", "2025-06-09", "2025-06-10"],
      3,
    ],
    ["the last study two days ago", ["2025-06-07", "2025-06-08"], 0],
  ])("%s", (_case, days, streak) => {
    expect(currentStreak(days, now)).toBe(streak);
  });

  it("counts across a month's end", () => {
    const days = ["2025-05-30", "2025-05-31", "2025-06-01"];
    expect(currentStreak(days, new Date(2025, 5, 1, 8))).toBe(3);
  });
});
