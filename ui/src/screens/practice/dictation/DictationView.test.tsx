import { act, fireEvent, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { Client } from "../../../client/Client";
import type { InsertStudyLogRequest, LibraryWithMeta, SentenceInfo } from "../../../client/types";
import { defaultStoredPreferences, fakeClient } from "../../../test/fakes";
import { renderWithProviders } from "../../../test/render";
import { PracticeContext, usePractice } from "../PracticeContext";
import { PracticeState } from "../PracticeState";
import { usePracticeRun } from "../usePracticeRun";
import { useSentencePlayer } from "../useSentencePlayer";
import { DictationView } from "./DictationView";

const library = (sentenceInfos: SentenceInfo[]): LibraryWithMeta => ({
  path: "/home/learner/quillora/demo.quillora.yaml",
  relativePath: "demo.quillora.yaml",
  filetype: "file",
  library: { title: "Demo", description: "", sentenceInfos },
});

const s = (text: string, id?: string): SentenceInfo => ({ id, text, translation: `訳:${text}` });

// Shows what the run holds once the dictation has left it.
function RunProbe() {
  const { status, results, dictionaryWords } = usePractice();
  return <output data-testid="run">{JSON.stringify({ status, results, dictionaryWords })}</output>;
}

function Run({ sentences }: { sentences: SentenceInfo[] }) {
  const { playSentence } = useSentencePlayer();
  const [practice] = usePracticeRun(() => {
    const outcome = PracticeState.create(playSentence, library(sentences)).start(sentences);
    if (!outcome.ok) throw new Error(outcome.error);
    return outcome.state;
  });
  return (
    <PracticeContext.Provider value={practice}>
      {practice.status === "main" && <DictationView />}
      <RunProbe />
    </PracticeContext.Provider>
  );
}

function startRun(sentences: SentenceInfo[], methods: Partial<Client> = {}) {
  const spoken: string[] = [];
  const records: InsertStudyLogRequest[] = [];
  const client = fakeClient({
    ...defaultStoredPreferences,
    speak: vi.fn(async ({ text }) => void spoken.push(text)),
    insertStudyLog: vi.fn(async (record) => void records.push(record)),
    ...methods,
  });
  renderWithProviders(<Run sentences={sentences} />, { client });
  const run = () => JSON.parse(screen.getByTestId("run").textContent!);
  return { spoken, records, client, run };
}

const press = (...keys: string[]) => {
  for (const key of keys) fireEvent.keyDown(document, { key });
};
const type = (text: string) => press(...text);
const ctrl = (key: string) => fireEvent.keyDown(document, { key, ctrlKey: true });

// What each position of the answer line shows: its text and its class.
const answerLine = () =>
  [...screen.getByTestId("answer-line").children].map(
    (span) => `${span.textContent}${span.className ? `:${span.className}` : ""}`,
  );

const normal = "よく聞き取って、入力してみましょう";
const wrong = "バックスペースキーを押して、入力した文字を削除してください";
const done = "よくできました！エンターキーを押して次の文章に進みましょう";

describe("typing a sentence", () => {
  it("shows the answer's shape, then what was typed, right and wrong", () => {
    startRun([s("Hi, you.")]);
    expect(answerLine()).toEqual([
      "_:pending",
      "_:pending",
      "_:pending",
      " ",
      ...Array(4).fill("_:pending"),
    ]);
    type("Hi,");
    expect(answerLine().slice(0, 4)).toEqual(["H:correct", "i:correct", ",:correct", " "]);
    expect(screen.getByText(normal)).toBeInTheDocument();
  });

  it.each([
    ["a period in place of a space", "The cat.", "The.", 3, ".:wrong"],
    ["a lower-case letter for a capital", "Hello.", "h", 0, "h:wrong"],
    ["a space in place of a letter", "Hello.", "Hell ", 4, " :wrong-space"],
    ["a double quote for an apostrophe", "It’s.", 'It"', 2, '":wrong'],
  ])(
    "marks %s wrong, ignores further letters, and Backspace mends it",
    (_n, answer, typed, at, shown) => {
      startRun([s(answer)]);
      type(typed);
      expect(answerLine()[at]).toBe(shown);
      expect(screen.getByText(wrong)).toBeInTheDocument();
      type("xyz");
      ctrl("d");
      expect(answerLine()[at + 1]).not.toMatch(/x|:correct/);
      press("Backspace");
      expect(screen.getByText(normal)).toBeInTheDocument();
      expect(answerLine().filter((c) => c.endsWith("wrong") || c.endsWith("wrong-space"))).toEqual(
        [],
      );
    },
  );

  it("checks keys that arrive before a redraw against the input the previous one left", () => {
    const { records } = startRun([s("Hi.")]);
    act(() => {
      for (const key of ["H", "x", "i", "Backspace", "i", "."]) {
        document.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
      }
    });
    expect(screen.getByText(done)).toBeInTheDocument();
    expect(records).toHaveLength(1);
  });

  it("ignores named keys and types a Ctrl or Alt key as its character", () => {
    startRun([s("ab c")]);
    press("Shift", "Tab", "ArrowLeft", "Dead", "Process");
    fireEvent.keyDown(document, { key: "a", altKey: true });
    fireEvent.keyDown(document, { key: "b", ctrlKey: true });
    expect(answerLine().slice(0, 2)).toEqual(["a:correct", "b:correct"]);
  });

  it("does nothing on Backspace with an empty input and on Enter before completion", () => {
    const { run, records } = startRun([s("Go."), s("Stop.")]);
    press("Backspace", "Enter");
    expect(screen.getByText("進捗 1/2")).toBeInTheDocument();
    expect(run().results).toEqual([]);
    expect(records).toEqual([]);
  });
});

describe("characters no key types", () => {
  const sentence = "It’s a “test” — isn’t it…";

  it("finishes a sentence typed with ASCII keys only, and keeps its own text", () => {
    const { records, run } = startRun([s(sentence)]);
    expect(answerLine()).toHaveLength([..."It's a \"test\" - isn't it..."].length);
    expect(answerLine().slice(2, 4)).toEqual(["_:pending", "_:pending"]);
    type(`It's a "test" - isn't it...`);
    expect(screen.getByText(done)).toBeInTheDocument();
    expect(answerLine().slice(0, 3)).toEqual(["I:correct", "t:correct", "':correct"]);
    expect(screen.getByText(`訳:${sentence}`)).toHaveStyle({ opacity: "1" });
    expect(records).toHaveLength(1);
    expect(records[0]).toMatchObject({ sentenceId: sentence, hintCount: 0 });
    expect(records[0].mistakes).toBeUndefined();
    expect(run().results).toMatchObject([{ id: sentence, hintCount: 0, mistakeCount: 0 }]);
  });

  it("stores a wrong key after the apostrophe at the sentence's own position", () => {
    const { records } = startRun([s("“Don’t” go…")]);
    type(`"Don'x`);
    press("Backspace");
    type(`t" go..`);
    ctrl("d");
    expect(records[0]).toMatchObject({
      hintCount: 1,
      mistakes: [{ position: 5, expected: "t", typed: "x" }],
    });
  });

  it("takes full-width keys as their ASCII ones and a base letter for its accented one", () => {
    const { records } = startRun([s("Café, ok.")]);
    type("Ｃａｆe，\u3000ok．");
    expect(screen.getByText(done)).toBeInTheDocument();
    expect(answerLine().slice(0, 5)).toEqual([
      "C:correct",
      "a:correct",
      "f:correct",
      "é:correct",
      ",:correct",
    ]);
    expect(records[0].mistakes).toBeUndefined();
  });
});

describe("hints", () => {
  it("appends the next character on an empty input and counts it", () => {
    const { records } = startRun([s("Hi.")]);
    ctrl("d");
    expect(answerLine()[0]).toBe("H:correct");
    type("i.");
    expect(records).toMatchObject([{ hintCount: 1, audioCount: 0 }]);
  });

  it.each([
    ["an ellipsis", "So…", "So", ["S:correct", "o:correct", ".:correct", "_:pending", "_:pending"]],
    ["a letter with a diacritic", "Né", "N", ["N:correct", "é:correct"]],
  ])("appends the keyboard form's next character over %s", (_case, answer, typed, line) => {
    startRun([s(answer)]);
    type(typed);
    ctrl("d");
    expect(answerLine()).toEqual(line);
  });

  it("does nothing after a wrong character, from the key or the button", () => {
    const { records } = startRun([s("Hi.")]);
    type("Hx");
    ctrl("d");
    fireEvent.click(screen.getByRole("button", { name: "ヒント(Ctrl+d)" }));
    expect(answerLine()).toEqual(["H:correct", "x:wrong", "_:pending"]);
    press("Backspace");
    type("i.");
    expect(records).toMatchObject([{ hintCount: 0 }]);
  });

  it("counts the hint that completes the sentence", () => {
    const { records, run } = startRun([s("Hi.", "s1")]);
    type("Hi");
    fireEvent.click(screen.getByRole("button", { name: "ヒント(Ctrl+d)" }));
    expect(screen.getByText(done)).toBeInTheDocument();
    expect(records).toMatchObject([{ sentenceId: "s1", hintCount: 1 }]);
    expect(run().results).toMatchObject([{ id: "s1", hintCount: 1 }]);
  });
});

describe("replays", () => {
  it("counts replays before completion only, never the automatic playbacks", () => {
    const { spoken, records } = startRun([s("Go.")]);
    expect(spoken).toEqual(["Go."]);
    ctrl("s");
    fireEvent.click(screen.getByRole("button", { name: "もう一度聞く(Ctrl+s)" }));
    type("Go.");
    expect(spoken).toEqual(["Go.", "Go.", "Go.", "Go."]);
    ctrl("s");
    expect(spoken).toHaveLength(5);
    expect(records).toMatchObject([{ audioCount: 2, hintCount: 0 }]);
  });
});

describe("completion and moving on", () => {
  it("records, stops the clock, keeps the result, then plays once more", () => {
    const order: string[] = [];
    const { run } = startRun([s("Go.", "g1"), s("Stop.", "g2")], {
      speak: async ({ text }) => void order.push(`speak ${text}`),
      insertStudyLog: async (record) => void order.push(`record ${record.sentenceId}`),
    });
    type("Go.");
    expect(order).toEqual(["speak Go.", "record g1", "speak Go."]);
    expect(run().results).toMatchObject([{ id: "g1" }]);
    expect(screen.getByText("訳:Go.")).toHaveStyle({ opacity: "1" });
    expect(screen.getByRole("button", { name: "次に進む (Enter)" })).toBeInTheDocument();
    press("x", "Backspace");
    expect(screen.getByText(done)).toBeInTheDocument();
    press("Enter");
    expect(order.at(-1)).toBe("speak Stop.");
    expect(screen.getByText("進捗 2/2")).toBeInTheDocument();
    expect(screen.getByText("訳:Stop.")).toHaveStyle({ opacity: "0" });
    expect(answerLine()[0]).toBe("_:pending");
  });

  it("sends the study record of a sentence without an id under its text", () => {
    const now = new Date("2026-12-16T10:00:00Z").getTime();
    vi.spyOn(Date, "now").mockReturnValue(now);
    const { records } = startRun([s("No id.")]);
    type("No id.");
    expect(records).toEqual([
      {
        filePath: "/home/learner/quillora/demo.quillora.yaml",
        sentenceId: "No id.",
        audioCount: 0,
        hintCount: 0,
        durationMs: 0,
        createdAt: now,
      },
    ]);
    vi.restoreAllMocks();
  });

  it("times each sentence from its start to its completion as last sampled", () => {
    vi.useFakeTimers();
    const { records } = startRun([s("A."), s("B.")]);
    act(() => void vi.advanceTimersByTime(1250));
    type("A.");
    expect(screen.getByText("学習時間 00:01")).toBeInTheDocument();
    act(() => void vi.advanceTimersByTime(30_000));
    expect(screen.getByText("学習時間 00:01")).toBeInTheDocument();
    press("Enter");
    act(() => void vi.advanceTimersByTime(2_050));
    expect(screen.getByText("学習時間 00:03")).toBeInTheDocument();
    type("B.");
    expect(records.map((r) => r.durationMs)).toEqual([1200, 2000]);
    vi.useRealTimers();
  });

  it("keeps the result when the study record cannot be written", async () => {
    const { run } = startRun([s("Go.")], {
      insertStudyLog: () => Promise.reject({ name: "Generic", message: "disk full" }),
    });
    type("Go.");
    await act(async () => {});
    expect(run().results).toHaveLength(1);
  });

  it("ends the run after the last sentence", () => {
    const { run } = startRun([s("A."), s("B.")]);
    type("A.");
    press("Enter");
    type("B.");
    press("Enter");
    expect(run()).toMatchObject({ status: "result", results: [{ id: "A." }, { id: "B." }] });
  });

  it("quits in the third of five sentences with two results and two records", () => {
    const sentences = ["A.", "B.", "C.", "D.", "E."].map((text) => s(text));
    const { run, records } = startRun(sentences);
    type("A.");
    press("Enter");
    type("B.");
    press("Enter");
    type("C");
    fireEvent.click(screen.getByRole("button", { name: "やめる" }));
    expect(run()).toMatchObject({ status: "result" });
    expect(run().results.map((r: { id: string }) => r.id)).toEqual(["A.", "B."]);
    expect(records.map((r) => r.sentenceId)).toEqual(["A.", "B."]);
  });

  it("shows an empty sentence done at once and moves on without a record", () => {
    const { run, records } = startRun([s("", "e1"), s("B.")]);
    expect(screen.getByText(done)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "次に進む (Enter)" })).toBeInTheDocument();
    press("Enter");
    expect(screen.getByText("進捗 2/2")).toBeInTheDocument();
    expect(records).toEqual([]);
    expect(run().results).toEqual([]);
  });
});

describe("dictionary look-up", () => {
  it("sends the selection as selected and keeps the word trimmed of non-letters, once", () => {
    const looked: string[] = [];
    const { run } = startRun([s("Hello, world.")], {
      searchInDictionary: async ({ text }) => void looked.push(text),
    });
    type("Hello, world.");
    const selectText = (text: string) => {
      vi.spyOn(document, "getSelection").mockReturnValue({
        toString: () => text,
        removeAllRanges: () => {},
      } as unknown as Selection);
      fireEvent.mouseUp(document.body);
    };
    selectText(" world, ");
    selectText("world.");
    selectText("?!");
    vi.restoreAllMocks();
    expect(looked).toEqual([" world, ", "world.", "?!"]);
    expect(run().dictionaryWords).toEqual(["world", ""]);
  });
});

describe("mistakes", () => {
  it.each([
    ["a wrong letter", "Hat.", ["x"], [{ position: 0, expected: "H", typed: "x" }]],
    ["a wrong space", "Hat.", ["H", " "], [{ position: 1, expected: "a", typed: " " }]],
    [
      "a period in place of a space",
      "A b.",
      ["A", "."],
      [{ position: 1, expected: " ", typed: "." }],
    ],
    [
      "keys ignored while wrong",
      "Hat.",
      ["x", "y", "z", "Backspace"],
      [{ position: 0, expected: "H", typed: "x" }],
    ],
    ["Backspace alone", "Hat.", ["H", "Backspace"], []],
    [
      "the same place wrong twice",
      "Hat.",
      ["x", "Backspace", "y", "Backspace"],
      [
        { position: 0, expected: "H", typed: "x" },
        { position: 0, expected: "H", typed: "y" },
      ],
    ],
  ])("counts %s", (_case, answer, keys, mistakes) => {
    const { records, run } = startRun([s(answer)]);
    press(...keys);
    expect(screen.getByText(`ミス ${mistakes.length}`)).toBeInTheDocument();
    while (screen.queryByText(wrong)) press("Backspace");
    for (let i = 0; i < 4 && !screen.queryByText(done); i++) ctrl("d");
    if (!screen.queryByText(done)) type(answer.slice(answer.length - 1));
    expect(records).toHaveLength(1);
    expect(records[0].mistakes).toEqual(mistakes.length > 0 ? mistakes : undefined);
    expect(run().results[0].mistakeCount).toBe(mistakes.length);
  });

  it("counts neither a hint nor a replay after a mistake, and starts each sentence at 0", () => {
    const { records } = startRun([s("Go."), s("Up.")]);
    type("x");
    press("Backspace");
    ctrl("d");
    ctrl("s");
    type("o.");
    expect(screen.getByText("ミス 1")).toBeInTheDocument();
    expect(records[0]).toMatchObject({ hintCount: 1, audioCount: 1, mistakes: [{ position: 0 }] });
    press("Enter");
    expect(screen.getByText("ミス 0")).toBeInTheDocument();
    type("Up.");
    expect(records[1].mistakes).toBeUndefined();
  });
});

describe("listening speed", () => {
  function startAtSpeed(
    stored: Promise<{ preferences: { playbackRate: number; dailyGoal: number } }>,
  ) {
    const saved: unknown[] = [];
    const spoken: unknown[] = [];
    const { records, run } = startRun([s("Go."), s("Up.")], {
      loadPreferences: () => stored,
      savePreferences: async ({ preferences }) => void saved.push(preferences),
      speak: async (request) => void spoken.push(request),
    });
    return { saved, spoken, records, run };
  }

  it("starts from the stored speed, steps with Ctrl+arrows and the buttons, and saves each change", async () => {
    const { saved, spoken, records } = startAtSpeed(
      Promise.resolve({ preferences: { playbackRate: 0.6, dailyGoal: 40 } }),
    );
    await screen.findByText("速度 0.6x");
    ctrl("ArrowDown");
    ctrl("ArrowDown");
    expect(screen.getByText("速度 0.5x")).toBeInTheDocument();
    fireEvent.click(screen.getByTitle("速くする (Ctrl+↑)"));
    ctrl("ArrowUp");
    expect(screen.getByText("速度 0.7x")).toBeInTheDocument();
    await vi.waitFor(() => expect(saved).toHaveLength(3));
    expect(saved).toEqual([0.5, 0.6, 0.7].map((playbackRate) => ({ playbackRate, dailyGoal: 40 })));
    // Neither typed nor a replay: nothing played, the answer line untouched.
    expect(spoken).toEqual([{ text: "Go." }]);
    expect(answerLine()).toEqual(["_:pending", "_:pending", "_:pending"]);
    ctrl("s");
    expect(spoken.at(-1)).toEqual({ text: "Go.", playbackRate: 0.7 });
    fireEvent.click(screen.getByTitle("遅くする (Ctrl+↓)"));
    type("Go.");
    expect(records[0]).toMatchObject({ audioCount: 1, hintCount: 0, playbackRate: 0.6 });
    expect(records[0].mistakes).toBeUndefined();
    expect(spoken.at(-1)).toEqual({ text: "Go.", playbackRate: 0.6 });
    // Also once the sentence is done.
    ctrl("ArrowUp");
    press("Enter");
    expect(spoken.at(-1)).toEqual({ text: "Up.", playbackRate: 0.7 });
  });

  it("does nothing past either end, and sends no speed at 1.0", async () => {
    const { saved, spoken, records } = startAtSpeed(
      Promise.resolve({ preferences: { playbackRate: 1.0, dailyGoal: 20 } }),
    );
    await act(async () => {});
    ctrl("ArrowUp");
    fireEvent.click(screen.getByTitle("速くする (Ctrl+↑)"));
    expect(screen.getByText("速度 1.0x")).toBeInTheDocument();
    type("Go.");
    expect(records[0]).not.toHaveProperty("playbackRate");
    expect(spoken).toEqual([{ text: "Go." }, { text: "Go." }]);
    for (let i = 0; i < 7; i++) ctrl("ArrowDown");
    expect(screen.getByText("速度 0.5x")).toBeInTheDocument();
    await vi.waitFor(() => expect(saved).toHaveLength(5));
  });
});

describe("pauses between phrases", () => {
  it("Ctrl+p switches them without typing, and the next playbacks and the record carry them", async () => {
    const saved: unknown[] = [];
    const spoken: unknown[] = [];
    const { records } = startRun([s("Yes, I do."), s("Up.")], {
      loadPreferences: async () => ({ preferences: { playbackRate: 1.0, dailyGoal: 20 } }),
      savePreferences: async ({ preferences }) => void saved.push(preferences),
      speak: async (request) => void spoken.push(request),
    });
    const toggle = await screen.findByRole("switch", { name: "区切って聞く" });
    const untyped = answerLine();
    ctrl("p");
    await vi.waitFor(() => expect(toggle).toBeChecked());
    expect(answerLine()).toEqual(untyped);
    await vi.waitFor(() =>
      expect(saved).toEqual([{ playbackRate: 1.0, dailyGoal: 20, phrasePauses: true }]),
    );
    expect(spoken).toEqual([{ text: "Yes, I do." }]);
    type("Yes, ");
    fireEvent.keyDown(document, { key: "S", ctrlKey: true, shiftKey: true });
    expect(spoken.at(-1)).toEqual({ text: "I do.", phrasePauses: true });
    type("I do.");
    expect(records[0]).toMatchObject({ audioCount: 1, phrasePauses: true });
  });
});
