import { describe, expect, it } from "vitest";
import { calendarDays } from "./calendarDays";

const now = new Date(2025, 5, 10, 12);

describe("calendarDays", () => {
  it("spans 53 weeks up to today, shading each day by its share of the goal", () => {
    const counts = [
      { date: "2024-06-04", sentenceCount: 9 },
      { date: "2024-06-05", sentenceCount: 1 },
      { date: "2025-01-01", sentenceCount: 5 },
      { date: "2025-01-02", sentenceCount: 6 },
      { date: "2025-06-09", sentenceCount: 20 },
      { date: "2025-06-10", sentenceCount: 45 },
    ];
    expect(calendarDays(counts, now, 20)).toEqual([
      { date: "2024-06-05", count: 1, level: 1 },
      { date: "2025-01-01", count: 5, level: 1 },
      { date: "2025-01-02", count: 6, level: 2 },
      { date: "2025-06-09", count: 20, level: 4 },
      { date: "2025-06-10", count: 45, level: 4 },
    ]);
  });

  it("marks both ends when they had no study", () => {
    expect(calendarDays([{ date: "2025-03-01", sentenceCount: 3 }], now, 20)).toEqual([
      { date: "2024-06-05", count: 0, level: 0 },
      { date: "2025-03-01", count: 3, level: 1 },
      { date: "2025-06-10", count: 0, level: 0 },
    ]);
  });
});
