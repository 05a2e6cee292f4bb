import { screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StudyDayCount } from "../../client/types";
import { fakeClient } from "../../test/fakes";
import { renderWithProviders } from "../../test/render";
import { DailyGoalCell } from "./DailyGoalCell";

// 10 May 2024, 00:30 in Tokyo (the tests' zone): still 9 May in UTC.
const now = new Date("2024-05-10T00:30:00+09:00");

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(now);
});

afterEach(() => {
  vi.useRealTimers();
});

function renderCell(dayCounts: StudyDayCount[], dailyGoal: number) {
  renderWithProviders(<DailyGoalCell />, {
    client: fakeClient({
      fetchStudyDayCounts: () => Promise.resolve(dayCounts),
      loadPreferences: () => Promise.resolve({ preferences: { playbackRate: 1, dailyGoal } }),
    }),
  });
}

describe("DailyGoalCell", () => {
  it.each([
    ["nothing yet today", [{ date: "2024-05-09", sentenceCount: 30 }], 20, "0 / 20", 0],
    [
      "part of the goal, counted on the local day",
      [
        { date: "2024-05-09", sentenceCount: 30 },
        { date: "2024-05-10", sentenceCount: 5 },
      ],
      20,
      "5 / 20",
      25,
    ],
    [
      "more than the goal, bar full",
      [{ date: "2024-05-10", sentenceCount: 45 }],
      30,
      "45 / 30",
      100,
    ],
  ])("shows %s", async (_case, dayCounts, goal, figures, percent) => {
    renderCell(dayCounts, goal);
    expect(await screen.findByText(`今日の目標 ${figures}`)).toBeInTheDocument();
    expect(screen.getByRole("progressbar", { name: "今日の目標" })).toHaveAttribute(
      "aria-valuenow",
      String(percent),
    );
  });
});
