import { act, screen } from "@testing-library/react";
import { focusManager } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StudyLogDailySummary, TotalStudyLogSummary } from "../../client/types";
import {
  defaultStoredPreferences,
  fakeClient,
  noLibraries,
  noStudyRecords,
} from "../../test/fakes";
import { renderWithProviders } from "../../test/render";
import { ScreenFrame } from "../../shell/ScreenFrame";
import { StatisticsScreen } from "./StatisticsScreen";

// 10 May 2024, noon in Tokyo (the tests' zone).
const now = new Date("2024-05-10T12:00:00+09:00");

function day(date: string, fields: Partial<StudyLogDailySummary> = {}): StudyLogDailySummary {
  return {
    date,
    sentenceCount: 0,
    completedSentenceCount: 0,
    studyingSentenceCount: 0,
    hintCount: 0,
    audioCount: 0,
    durationMs: 0,
    ...fields,
  };
}

// The eight rows the daily query returns for `now`, newest first.
function eightDays(fields: Record<string, Partial<StudyLogDailySummary>> = {}) {
  return Array.from({ length: 8 }, (_, i) => {
    const date = `2024-05-${String(10 - i).padStart(2, "0")}`;
    return day(date, fields[date]);
  });
}

const noTotals: TotalStudyLogSummary = {
  sentenceCount: 0,
  hintCount: 0,
  audioCount: 0,
  durationMs: 0,
  days: 0,
};

// The study habits and the weak words beside the figures: nothing studied,
// no libraries, the default preferences.
const besideTheFigures = { ...noStudyRecords, ...noLibraries, ...defaultStoredPreferences };

// The mistake figures, left unanswered where a test is about the others.
const mistakesPending = {
  fetchTotalMistakeCount: () => new Promise<never>(() => {}),
  fetchStudyLogDailyMistakeCounts: () => new Promise<never>(() => {}),
};

function tickLabels(container: HTMLElement): string[] {
  const axis = container.querySelector(".MuiChartsAxis-directionX");
  return [...(axis?.querySelectorAll(".MuiChartsAxis-tickLabel") ?? [])].map(
    (label) => label.textContent ?? "",
  );
}

interface Bar {
  color: string;
  x: number;
  top: number;
  height: number;
}

// The drawn bars of each chart on the page, left to right within a colour.
function chartBars(container: HTMLElement): Bar[][] {
  return [...container.querySelectorAll("svg")]
    .filter((svg) => svg.querySelector(".MuiBarChart-element"))
    .map((svg) =>
      [...svg.querySelectorAll(".MuiBarChart-element")].map((rect) => ({
        color: rect.getAttribute("fill") ?? "",
        x: Number(rect.getAttribute("x")),
        top: Number(rect.getAttribute("y")),
        height: Number(rect.getAttribute("height")),
      })),
    );
}

// The days on which the bars of a colour are drawn, oldest first: "#" drawn, "." not.
function drawn(bars: Bar[], color: string): string {
  return bars
    .filter((bar) => bar.color === color)
    .map((bar) => (bar.height > 0 ? "#" : "."))
    .join("");
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(now);
});

afterEach(() => {
  vi.useRealTimers();
});

describe("StatisticsScreen", () => {
  it("asks for the eight days up to today and charts the newest seven, oldest first", async () => {
    const fetchStudyLogDailySummaries = vi.fn().mockResolvedValue(eightDays());
    const fetchTotalStudyLogSummary = vi.fn().mockResolvedValue([noTotals]);
    const { container } = renderWithProviders(<StatisticsScreen />, {
      client: fakeClient({
        ...besideTheFigures,
        fetchStudyLogDailySummaries,
        fetchTotalStudyLogSummary,
        ...mistakesPending,
      }),
    });

    await screen.findByText("直近の学習数");
    expect(fetchStudyLogDailySummaries).toHaveBeenCalledWith({
      fromDate: "2024-05-03",
      toDate: "2024-05-10",
    });
    expect(screen.getByText("直近の学習時間(分)")).toBeInTheDocument();
    const labels = ["4 日", "5 日", "6 日", "7 日", "8 日", "昨日", "今日"];
    const charts = container.querySelectorAll("svg .MuiChartsAxis-directionX");
    expect(charts).toHaveLength(2);
    expect(tickLabels(container)).toEqual(labels);
  });

  it("stacks today's records with help on those without and shows whole minutes", async () => {
    const rows = eightDays({
      "2024-05-10": { completedSentenceCount: 2, studyingSentenceCount: 1, durationMs: 150_000 },
      "2024-05-09": { completedSentenceCount: 1, durationMs: 59_999 },
      "2024-05-03": { completedSentenceCount: 40, durationMs: 99_000_000 },
    });
    const { container } = renderWithProviders(<StatisticsScreen />, {
      client: fakeClient({
        ...besideTheFigures,
        ...mistakesPending,
        fetchStudyLogDailySummaries: () => Promise.resolve(rows),
        fetchTotalStudyLogSummary: () => new Promise(() => {}),
      }),
    });
    await screen.findByText("直近の学習数");

    const [countBars, minuteBars] = chartBars(container);
    const green = countBars.filter((bar) => bar.color === "green");
    const orange = countBars.filter((bar) => bar.color === "orange");
    expect(drawn(countBars, "green")).toBe(".....##");
    expect(drawn(countBars, "orange")).toBe("......#");
    const [todayGreen, todayOrange] = [green[6], orange[6]];
    expect(todayOrange.x).toBe(todayGreen.x);
    // Within a pixel: the chart rounds each edge.
    expect(Math.abs(todayOrange.top + todayOrange.height - todayGreen.top)).toBeLessThanOrEqual(1);
    expect(Math.abs(todayGreen.height - 2 * todayOrange.height)).toBeLessThanOrEqual(1);
    // The oldest row is not drawn: 40 records would dwarf the others.
    expect(Math.abs(green[5].height - todayOrange.height)).toBeLessThanOrEqual(1);

    expect(minuteBars).toHaveLength(7);
    expect(drawn(minuteBars, "green")).toBe("......#");
  });

  it.each([
    ["an empty log", noTotals, ["0", "0", "0"]],
    [
      "minutes rounded down",
      { ...noTotals, sentenceCount: 12, days: 3, durationMs: 119_999 },
      ["12", "3", "1"],
    ],
    [
      "two whole minutes",
      { ...noTotals, sentenceCount: 1, days: 1, durationMs: 120_000 },
      ["1", "1", "2"],
    ],
  ])("shows the three totals for %s", async (_case, totals, shown) => {
    renderWithProviders(<StatisticsScreen />, {
      client: fakeClient({
        ...besideTheFigures,
        ...mistakesPending,
        fetchStudyLogDailySummaries: () => new Promise(() => {}),
        fetchTotalStudyLogSummary: () => Promise.resolve([totals]),
      }),
    });

    const captions = ["学習した回数", "学習した日数", "学習した時間(分)"];
    for (const [i, caption] of captions.entries()) {
      const card = (await screen.findByText(caption)).parentElement!;
      await vi.waitFor(() => expect(card.querySelector("h1")).toHaveTextContent(shown[i]));
    }
    expect(screen.queryByText("直近の学習数")).not.toBeInTheDocument();
  });

  it("shows the title alone until something arrives, then the charts without the totals", async () => {
    let answerDaily: (rows: StudyLogDailySummary[]) => void = () => {};
    renderWithProviders(<StatisticsScreen />, {
      client: fakeClient({
        ...besideTheFigures,
        ...mistakesPending,
        fetchStudyLogDailySummaries: () => new Promise((resolve) => (answerDaily = resolve)),
        fetchTotalStudyLogSummary: () => new Promise(() => {}),
      }),
    });

    expect(screen.getByRole("heading", { name: "成績表" })).toBeInTheDocument();
    expect(screen.queryByText("直近の学習数")).not.toBeInTheDocument();
    expect(screen.queryByText("学習した回数")).not.toBeInTheDocument();

    answerDaily(eightDays());
    await screen.findByText("直近の学習数");
    expect(screen.queryByText("学習した回数")).not.toBeInTheDocument();
  });

  it("fetches both anew when shown again and when the window regains focus", async () => {
    const fetchStudyLogDailySummaries = vi.fn().mockResolvedValue(eightDays());
    const fetchTotalStudyLogSummary = vi.fn().mockResolvedValue([noTotals]);
    const routes = [
      { path: "/stats", element: <StatisticsScreen /> },
      { path: "/", element: <p>elsewhere</p> },
    ];
    const { router } = renderWithProviders(null, {
      routes,
      path: "/stats",
      client: fakeClient({
        ...besideTheFigures,
        fetchStudyLogDailySummaries,
        fetchTotalStudyLogSummary,
        ...mistakesPending,
      }),
    });
    await screen.findByText("直近の学習数");

    await act(() => router.navigate("/"));
    await act(() => router.navigate("/stats"));
    // The cached figures are shown at once while they are fetched again.
    expect(screen.getByText("直近の学習数")).toBeInTheDocument();
    await vi.waitFor(() => expect(fetchTotalStudyLogSummary).toHaveBeenCalledTimes(2));
    expect(fetchStudyLogDailySummaries).toHaveBeenCalledTimes(2);

    act(() => {
      focusManager.setFocused(false);
      focusManager.setFocused(true);
    });
    await vi.waitFor(() => expect(fetchTotalStudyLogSummary).toHaveBeenCalledTimes(3));
    expect(fetchStudyLogDailySummaries).toHaveBeenCalledTimes(3);
    focusManager.setFocused(undefined);
  });

  it.each([
    ["totals", "fetchTotalStudyLogSummary"],
    ["daily rows", "fetchStudyLogDailySummaries"],
  ])("logs a failure of the %s and shows the error page", async (_what, method) => {
    const failure = { name: "Generic", message: "failed to fetch record: no such table" };
    const client = fakeClient({
      ...besideTheFigures,
      ...mistakesPending,
      fetchStudyLogDailySummaries: () => Promise.resolve(eightDays()),
      fetchTotalStudyLogSummary: () => Promise.resolve([noTotals]),
      [method]: () => Promise.reject(failure),
    });
    renderWithProviders(
      <ScreenFrame>
        <StatisticsScreen />
      </ScreenFrame>,
      { client },
    );

    await screen.findByText("エラーが発生しました");
    expect(screen.getByRole("heading", { level: 2 })).toHaveTextContent("エラー名: Generic");
    expect(screen.getByText(failure.message)).toBeInTheDocument();
    expect(console.error).toHaveBeenCalledWith(failure);
  });

  it("shows the lifetime mistakes as a fourth total and the mistakes of each day", async () => {
    const dailyMistakes = Array.from({ length: 8 }, (_, i) => ({
      date: `2024-05-${String(10 - i).padStart(2, "0")}`,
      mistakeCount: i === 0 ? 4 : 0,
    }));
    const fetchStudyLogDailyMistakeCounts = vi.fn().mockResolvedValue(dailyMistakes);
    const { container } = renderWithProviders(<StatisticsScreen />, {
      client: fakeClient({
        ...besideTheFigures,
        fetchStudyLogDailySummaries: () => Promise.resolve(eightDays()),
        fetchTotalStudyLogSummary: () => Promise.resolve([noTotals]),
        fetchTotalMistakeCount: () => Promise.resolve([{ mistakeCount: 7 }]),
        fetchStudyLogDailyMistakeCounts,
      }),
    });

    const card = (await screen.findByText("ミスの数")).parentElement!;
    await vi.waitFor(() => expect(card.querySelector("h1")).toHaveTextContent("7"));
    expect(await screen.findByText("直近のミスの数")).toBeInTheDocument();
    expect(fetchStudyLogDailyMistakeCounts).toHaveBeenCalledWith({
      fromDate: "2024-05-03",
      toDate: "2024-05-10",
    });
    const [, , mistakeBars] = chartBars(container);
    expect(drawn(mistakeBars, "orange")).toBe("......#");
  });
});
