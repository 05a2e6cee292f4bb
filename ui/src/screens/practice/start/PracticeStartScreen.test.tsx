import { fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Client } from "../../../client/Client";
import type {
  LibraryWithMeta,
  ReviewRecordRow,
  SentenceInfo,
  StudyLogDailySummary,
  StudyLogSentenceSummary,
} from "../../../client/types";
import { ScreenFrame } from "../../../shell/ScreenFrame";
import { fakeClient } from "../../../test/fakes";
import { studyLogClient } from "../../../test/studyLog";
import { renderWithProviders } from "../../../test/render";
import { defaultPracticeValue, PracticeContext } from "../PracticeContext";
import { PracticeStartScreen } from "./PracticeStartScreen";

// 10 May 2024, noon in Tokyo (the tests' zone).
const now = new Date("2024-05-10T12:00:00+09:00");

const sentences = (count: number): SentenceInfo[] =>
  Array.from({ length: count }, (_, i) => ({
    id: `s${i + 1}`,
    text: `Sentence ${i + 1}.`,
    translation: "",
  }));

const libraryOf = (sentenceInfos: SentenceInfo[]): LibraryWithMeta => ({
  path: "/home/learner/quillora/travel.quillora.yaml",
  relativePath: "travel.quillora.yaml",
  filetype: "file",
  library: { title: "旅行の英語", description: "空港とホテルで使う文", sentenceInfos },
});

const summaryRow = (sentenceId: string, isStudying: 0 | 1): StudyLogSentenceSummary => ({
  sentenceId,
  isStudying,
  isCompleted: 1 - isStudying,
  createdAt: 0,
});

const dayRow = (date: string, completed: number, studying: number): StudyLogDailySummary => ({
  date,
  sentenceCount: completed + studying,
  completedSentenceCount: completed,
  studyingSentenceCount: studying,
  hintCount: 0,
  audioCount: 0,
  durationMs: 0,
});

interface Study {
  completed: string[];
  studying: string[];
}

// The three study-log queries of the start panel, answering for this study.
function studyClient({ completed, studying }: Study, overrides: Partial<Client> = {}) {
  return fakeClient({
    ...studyLogClient([]),
    fetchStudyLogFileSummary: vi
      .fn()
      .mockResolvedValue([
        { completedSentenceCount: completed.length, studyingSentenceCount: studying.length },
      ]),
    fetchStudyLogSentenceSummaries: vi
      .fn()
      .mockResolvedValue([
        ...completed.map((id) => summaryRow(id, 0)),
        ...studying.map((id) => summaryRow(id, 1)),
      ]),
    fetchStudyLogFileSummaryDailyStack: vi
      .fn()
      .mockResolvedValue([dayRow("2024-05-10", 3, 2), dayRow("2024-05-09", 1, 0)]),
    ...overrides,
  });
}

// The library is also the one library of the list, as the due list reads
// the sentences of every library.
function renderStart(library: LibraryWithMeta, client: Client) {
  const start = vi.fn();
  const listed: Client = {
    ...client,
    loadLibraryFiles: () => Promise.resolve({ libraryWithMetas: [library], warnings: [] }),
  };
  const rendered = renderWithProviders(
    <ScreenFrame>
      <PracticeContext.Provider
        value={{ ...defaultPracticeValue, libraryWithMeta: library, start }}
      >
        <PracticeStartScreen />
      </PracticeContext.Provider>
    </ScreenFrame>,
    { client: listed, path: "/dictation" },
  );
  return { start, ...rendered };
}

const startedKeys = (start: ReturnType<typeof vi.fn>) =>
  (start.mock.calls[0][0] as SentenceInfo[]).map((sentence) => sentence.id ?? sentence.text);

const press = (key: string, init: KeyboardEventInit = {}) =>
  fireEvent.keyDown(document.body, { key, ...init });

const buttonLabels = () => screen.getAllByRole("button").map((button) => button.textContent);

// The chart package loads on first use, which is slow on a busy machine.
const chartLoad = { timeout: 10_000 };
const chartTestTimeout = 20_000;

// 25 sentences: s1 to s3 completed, s4 and s5 studying.
const twentyFive = libraryOf(sentences(25));
const someStudied: Study = { completed: ["s1", "s2", "s3"], studying: ["s4", "s5"] };

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(now);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("PracticeStartScreen", () => {
  it("shows the library, its choices with their sizes and its progress", async () => {
    const client = studyClient(someStudied);
    renderStart(twentyFive, client);

    await screen.findByRole("heading", { name: "旅行の英語" });
    expect(screen.getByText("空港とホテルで使う文")).toBeInTheDocument();
    expect(buttonLabels()).toEqual([
      "先頭から順にすべて (1)",
      "未学習の文章から 10 回 (2)",
      "苦手なものから 2 回 (3)",
      "ランダムに 10 回 (4)",
      "ライブラリ一覧画面に戻る",
    ]);
    const segments = [...document.querySelectorAll("[data-segment]")];
    expect(segments.map((segment) => getComputedStyle(segment).width)).toEqual([
      "12%",
      "8%",
      "80%",
    ]);
    const byPath = { filePath: "travel.quillora.yaml" };
    expect(client.fetchStudyLogFileSummary).toHaveBeenCalledWith(byPath);
    expect(client.fetchStudyLogSentenceSummaries).toHaveBeenCalledWith(byPath);
    expect(client.fetchStudyLogFileSummaryDailyStack).toHaveBeenCalledWith({
      ...byPath,
      fromDate: "2024-05-03",
      toDate: "2024-05-10",
    });
  });

  it(
    "draws the daily stack oldest first under the caption, sharing the screen's request",
    async () => {
      const client = studyClient(someStudied);
      const { container } = renderStart(twentyFive, client);

      await screen.findByText("進捗", {}, chartLoad);
      const ticks = [
        ...container.querySelectorAll(".MuiChartsAxis-directionX .MuiChartsAxis-tickLabel"),
      ];
      expect(ticks.map((tick) => tick.textContent)).toEqual(["昨日", "今日"]);
      // The value axis reaches the library's size, not the day's figures.
      const values = container.querySelectorAll(
        ".MuiChartsAxis-directionY .MuiChartsAxis-tickLabel",
      );
      expect([...values].at(-1)?.textContent).toBe("25");
      expect(client.fetchStudyLogFileSummaryDailyStack).toHaveBeenCalledTimes(1);
    },
    chartTestTimeout,
  );

  describe.each([
    ["key", (key: string) => press(key)],
    [
      "button",
      (key: string) =>
        fireEvent.click(screen.getByRole("button", { name: new RegExp(`\\(${key}\\)$`) })),
    ],
  ])("starts a run by %s", (_, choose) => {
    it.each([
      ["1", "every sentence in order", sentences(25).map((s) => s.id)],
      [
        "2",
        "the first ten unstudied",
        ["s6", "s7", "s8", "s9", "s10", "s11", "s12", "s13", "s14", "s15"],
      ],
      ["3", "the weak ones", ["s4", "s5"]],
    ])("%s: %s", async (key, _what, expected) => {
      const { start } = renderStart(twentyFive, studyClient(someStudied));
      await screen.findByText("ランダムに 10 回 (4)");
      choose(key);
      expect(start).toHaveBeenCalledTimes(1);
      expect(startedKeys(start)).toEqual(expected);
    });
  });

  it("runs all of a four-sentence library in random order when 10 are offered", async () => {
    const draws = [0.9, 0.2, 0.6, 0.1];
    vi.spyOn(Math, "random").mockImplementation(() => draws.shift() ?? 0);
    const { start } = renderStart(libraryOf(sentences(4)), studyClient(someStudied));

    await screen.findByText("ランダムに 10 回 (4)");
    press("4");
    expect(startedKeys(start)).toEqual(["s4", "s2", "s3", "s1"]);
  });

  it.each([
    ["nothing studying", { completed: ["s1"], studying: [] }, "3", "苦手なもの"],
    ["everything studied", { completed: ["s1", "s2", "s3"], studying: ["s4"] }, "2", "未学習"],
  ])("with %s, hides that choice and its key does nothing", async (_, study, key, label) => {
    const { start } = renderStart(libraryOf(sentences(4)), studyClient(study));

    await screen.findByText("ランダムに 10 回 (4)");
    expect(screen.queryByText(new RegExp(label))).not.toBeInTheDocument();
    expect(press(key)).toBe(true);
    expect(start).not.toHaveBeenCalled();
  });

  it("counts a sentence without an id as studied when its text has records", async () => {
    const library = libraryOf([
      { id: null, text: "No id here.", translation: "" },
      { id: "kept", text: "Kept.", translation: "" },
    ]);
    const { start } = renderStart(
      library,
      studyClient({ completed: ["No id here."], studying: [] }),
    );

    await screen.findByText("未学習の文章から 1 回 (2)");
    press("2");
    expect(startedKeys(start)).toEqual(["kept"]);
  });

  it("starts nothing from an empty library", async () => {
    const { start } = renderStart(libraryOf([]), studyClient({ completed: [], studying: [] }));

    await screen.findByText("先頭から順にすべて (1)");
    press("1");
    press("4");
    expect(start).not.toHaveBeenCalled();
  });

  it("goes back to the library list, which has no key", async () => {
    const { router, start } = renderStart(twentyFive, studyClient(someStudied));

    fireEvent.click(await screen.findByRole("button", { name: "ライブラリ一覧画面に戻る" }));
    expect(router.state.location.pathname).toBe("/local_library");
    expect(start).not.toHaveBeenCalled();
  });

  it.each([
    "fetchStudyLogFileSummary",
    "fetchStudyLogSentenceSummaries",
    "fetchStudyLogFileSummaryDailyStack",
  ] as const)("logs a failure of %s and shows the error page", async (method) => {
    const failure = { name: "Generic", message: "failed to fetch record: no such table" };
    renderStart(twentyFive, studyClient(someStudied, { [method]: () => Promise.reject(failure) }));

    await screen.findByText("エラーが発生しました");
    expect(screen.getByText(failure.message)).toBeInTheDocument();
    expect(console.error).toHaveBeenCalledWith(failure);
  });
});

describe("PracticeStartScreen review choice", () => {
  const hour = 60 * 60 * 1000;
  // A record whose hints revealed most of the sentence, `hoursAgo` before now.
  const failed = (filePath: string, sentenceId: string, hoursAgo: number): ReviewRecordRow => ({
    filePath,
    sentenceId,
    hintCount: 30,
    audioCount: 0,
    durationMs: 20_000,
    createdAt: now.getTime() - hoursAgo * hour,
  });
  const path = "travel.quillora.yaml";

  it("offers the ten most overdue of twelve due sentences on the fifth button and key", async () => {
    // s6 to s17 failed, s17 longest ago; another library's s1 failed too.
    const records = Array.from({ length: 12 }, (_, i) => failed(path, `s${i + 6}`, i + 2))
      .reverse()
      .concat(failed("other.quillora.yaml", "s1", 50));
    const log = studyLogClient(records);
    const client = studyClient(someStudied, {
      ...log,
      fetchReviewRecords: vi.fn(log.fetchReviewRecords),
    });
    const { start } = renderStart(twentyFive, client);

    await screen.findByText("ランダムに 10 回 (4)");
    expect(buttonLabels().slice(3, 5)).toEqual(["ランダムに 10 回 (4)", "復習 10 回 (5)"]);
    press("5");
    expect(startedKeys(start)).toEqual([
      "s17",
      "s16",
      "s15",
      "s14",
      "s13",
      "s12",
      "s11",
      "s10",
      "s9",
      "s8",
    ]);
    expect(client.fetchReviewRecords).toHaveBeenCalledWith({ afterId: 0, lastId: 13 });
  });

  it("runs the due sentences from the button too", async () => {
    const records = [failed(path, "s3", 5), failed(path, "s2", 3)];
    const { start } = renderStart(twentyFive, studyClient(someStudied, studyLogClient(records)));

    fireEvent.click(await screen.findByRole("button", { name: "復習 2 回 (5)" }));
    expect(startedKeys(start)).toEqual(["s3", "s2"]);
  });

  it("without due sentences hides the choice, and its key does nothing", async () => {
    // Only another library's sentence is due.
    const records = [failed("other.quillora.yaml", "s1", 5)];
    const { start } = renderStart(twentyFive, studyClient(someStudied, studyLogClient(records)));

    await screen.findByText("ランダムに 10 回 (4)");
    expect(screen.queryByText(/復習/)).not.toBeInTheDocument();
    press("5");
    expect(start).not.toHaveBeenCalled();
  });

  it("logs a failure of the study records and shows the error page", async () => {
    const failure = { name: "Generic", message: "failed to fetch record: no such column" };
    renderStart(
      twentyFive,
      studyClient(someStudied, { fetchReviewLogSignature: () => Promise.reject(failure) }),
    );

    await screen.findByText("エラーが発生しました");
    expect(console.error).toHaveBeenCalledWith(failure);
  });
});
