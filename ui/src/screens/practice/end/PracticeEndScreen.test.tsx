import { fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { Client } from "../../../client/Client";
import type { LibraryWithMeta } from "../../../client/types";
import { ScreenFrame } from "../../../shell/ScreenFrame";
import { defaultStoredPreferences, fakeClient } from "../../../test/fakes";
import { renderWithProviders } from "../../../test/render";
import { defaultPracticeValue, PracticeContext } from "../PracticeContext";
import type { ResultRecord } from "../PracticeState";
import { PracticeEndScreen } from "./PracticeEndScreen";

const library: LibraryWithMeta = {
  path: "/home/learner/quillora/daily.quillora.yaml",
  relativePath: "daily.quillora.yaml",
  filetype: "file",
  library: {
    title: "毎日の英語",
    description: "",
    sentenceInfos: [
      { id: "greet", text: "Hello, world.", translation: "こんにちは、世界。" },
      { id: null, text: "I, too, agree.", translation: "私も賛成です。" },
      { id: "third", text: "Not practised.", translation: "練習していない。" },
    ],
  },
};

// The greeting typed cleanly in 61 s, then the id-less sentence with a hint in 4 s.
const results: ResultRecord[] = [
  { id: "greet", audioCount: 0, hintCount: 0, durationMs: 61_000 },
  { id: "I, too, agree.", audioCount: 0, hintCount: 1, durationMs: 4_000 },
];

// The chart package loads on first use and the figures count up for 700 ms,
// both slow on a busy machine.
const patient = { timeout: 10_000 };
const chartTestTimeout = 20_000;

function renderEnd(runResults: ResultRecord[], overrides: Partial<Client> = {}) {
  const reset = vi.fn();
  const addDictionaryWord = vi.fn();
  const client = fakeClient({
    ...defaultStoredPreferences,
    fetchStudyLogFileSummary: vi
      .fn()
      .mockResolvedValue([{ completedSentenceCount: 1, studyingSentenceCount: 1 }]),
    speak: vi.fn().mockResolvedValue(null),
    searchInDictionary: vi.fn().mockResolvedValue(null),
    ...overrides,
  });
  const rendered = renderWithProviders(
    <ScreenFrame>
      <PracticeContext.Provider
        value={{
          ...defaultPracticeValue,
          status: "result",
          libraryWithMeta: library,
          results: runResults,
          dictionaryWords: ["world", "I", "agree"],
          reset,
          addDictionaryWord,
        }}
      >
        <PracticeEndScreen />
      </PracticeContext.Provider>
    </ScreenFrame>,
    { client, path: "/dictation" },
  );
  return { reset, addDictionaryWord, ...rendered };
}

const resultCards = () =>
  screen.getAllByTestId("result-strip").map((strip) => strip.parentElement!);

describe("PracticeEndScreen", () => {
  it(
    "counts up the run's sentences and time and rings the library's achievement",
    async () => {
      const { client } = renderEnd(results);

      await screen.findByText("おつかれさまでした！");
      expect(client.fetchStudyLogFileSummary).toHaveBeenCalledWith({
        filePath: "daily.quillora.yaml",
      });
      expect(await screen.findByText("01:05", {}, patient)).toBeInTheDocument();
      expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("2");
      // 1 of the library's 3 sentences completed, over the whole library.
      expect(await screen.findByText("33", {}, patient)).toBeInTheDocument();
      expect(screen.getByText("%")).toBeInTheDocument();
      expect(screen.getByText("達成率")).toBeInTheDocument();
      // The labels show as written, not upper-cased by the kit.
      for (const name of ["タイトルに戻る (Enter)", "成績表を見る (S)"]) {
        expect(getComputedStyle(screen.getByRole("button", { name })).textTransform).toBe("none");
      }
    },
    chartTestTimeout,
  );

  it("lists the results in completion order, marking help and looked-up words", async () => {
    renderEnd(results);

    await screen.findByText("おつかれさまでした！");
    const [clean, helped] = resultCards();
    expect(getComputedStyle(within(clean).getByTestId("result-strip")).backgroundColor).toBe(
      "rgb(0, 128, 0)",
    );
    expect(getComputedStyle(within(helped).getByTestId("result-strip")).backgroundColor).toBe(
      "rgb(255, 165, 0)",
    );
    expect(within(clean).getByText("こんにちは、世界。")).toBeInTheDocument();
    expect(within(helped).getByText("私も賛成です。")).toBeInTheDocument();

    const tokenStyle = (card: HTMLElement, token: string) => {
      const style = getComputedStyle(within(card).getByText(token));
      return [style.color, style.fontWeight];
    };
    expect(tokenStyle(clean, "world")).toEqual(["rgb(255, 165, 0)", "700"]);
    expect(tokenStyle(clean, "Hello")).toEqual(["rgb(0, 0, 0)", "normal"]);
    // "I," is one token, so the looked-up "I" does not match it.
    expect(tokenStyle(helped, "I,")).toEqual(["rgb(0, 0, 0)", "normal"]);
    expect(tokenStyle(helped, "agree")).toEqual(["rgb(255, 165, 0)", "700"]);
  });

  it("plays a listed sentence again without touching the run", async () => {
    const { client, reset } = renderEnd(results);

    await screen.findByText("おつかれさまでした！");
    fireEvent.click(within(resultCards()[1]).getByTitle("Play"));
    expect(client.speak).toHaveBeenCalledWith({ text: "I, too, agree." });
    expect(reset).not.toHaveBeenCalled();
  });

  describe.each([
    ["key", (key: string) => fireEvent.keyDown(document.body, { key })],
    [
      "button",
      (key: string) =>
        fireEvent.click(
          screen.getByRole("button", { name: key === "Enter" ? /\(Enter\)/ : /\(S\)/ }),
        ),
    ],
  ])("by %s", (_, act) => {
    it("Enter returns to the start panel", async () => {
      const { reset, router } = renderEnd(results);
      await screen.findByText("おつかれさまでした！");
      act("Enter");
      expect(reset).toHaveBeenCalledTimes(1);
      expect(router.state.location.pathname).toBe("/dictation");
    });

    it("s opens the statistics", async () => {
      const { reset, router } = renderEnd(results);
      await screen.findByText("おつかれさまでした！");
      act("s");
      expect(router.state.location.pathname).toBe("/stats");
      expect(reset).not.toHaveBeenCalled();
    });
  });

  it("does nothing on Shift+S", async () => {
    const { reset, router } = renderEnd(results);
    await screen.findByText("おつかれさまでした！");
    expect(fireEvent.keyDown(document.body, { key: "S", shiftKey: true })).toBe(true);
    expect(reset).not.toHaveBeenCalled();
    expect(router.state.location.pathname).toBe("/dictation");
  });

  it("looks a selection up in the dictionary without adding it to the run's words", async () => {
    const { client, addDictionaryWord } = renderEnd(results);
    const word = (await screen.findByText("world")).firstChild!;
    const range = document.createRange();
    range.setStart(word, 0);
    range.setEnd(word, 5);
    document.getSelection()!.addRange(range);

    fireEvent.mouseUp(document.body);
    expect(client.searchInDictionary).toHaveBeenCalledWith({ text: "world" });
    expect(addDictionaryWord).not.toHaveBeenCalled();
  });

  it(
    "after quitting with nothing completed shows 0, 00:00, the ring and no rows",
    async () => {
      renderEnd([]);

      await screen.findByText("おつかれさまでした！");
      expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("0");
      expect(screen.getByText("00:00")).toBeInTheDocument();
      expect(screen.queryAllByTestId("result-strip")).toEqual([]);
      expect(await screen.findByText("33", {}, patient)).toBeInTheDocument();
    },
    chartTestTimeout,
  );

  it("logs a failed file summary and shows the error page", async () => {
    const failure = { name: "Generic", message: "failed to fetch record: disk I/O error" };
    renderEnd(results, { fetchStudyLogFileSummary: () => Promise.reject(failure) });

    await screen.findByText("エラーが発生しました");
    expect(screen.getByText(failure.message)).toBeInTheDocument();
    expect(console.error).toHaveBeenCalledWith(failure);
  });

  it("shows the run's mistakes and each sentence's, while the strip still counts help only", async () => {
    renderEnd([
      { ...results[0], mistakeCount: 2 },
      { ...results[1], mistakeCount: 0 },
    ]);

    const caption = await screen.findByText("今回のミス");
    await vi.waitFor(
      () => expect(caption.parentElement!.querySelector("h1")).toHaveTextContent("2"),
      patient,
    );
    const [typedWithMistakes, helped] = resultCards();
    expect(within(typedWithMistakes).getByText("ミス 2")).toBeInTheDocument();
    expect(within(helped).queryByText(/ミス/)).not.toBeInTheDocument();
    expect(
      getComputedStyle(within(typedWithMistakes).getByTestId("result-strip")).backgroundColor,
    ).toBe("rgb(0, 128, 0)");
  });
});
