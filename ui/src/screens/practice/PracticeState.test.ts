import { describe, expect, it, vi } from "vitest";
import type { LibraryWithMeta, SentenceInfo } from "../../client/types";
import { type PracticeOutcome, PracticeState, type SentencePlayer } from "./PracticeState";

const sentences: SentenceInfo[] = [
  { id: "a", text: "One.", translation: "一" },
  { id: "b", text: "Two.", translation: "二" },
  { text: "Three.", translation: "三" },
];

const library: LibraryWithMeta = {
  path: "/home/learner/quillora/demo.quillora.yaml",
  relativePath: "demo.quillora.yaml",
  filetype: "file",
  library: { title: "Demo", description: "", sentenceInfos: sentences },
};

const record = { id: "a", audioCount: 1, hintCount: 0, durationMs: 1200 };

function setup() {
  const player = vi.fn<SentencePlayer>(() => Promise.resolve({}));
  return { player, title: PracticeState.create(player, library) };
}

function stateOf(outcome: PracticeOutcome): PracticeState {
  if (!outcome.ok) throw new Error(`refused: ${outcome.error}`);
  return outcome.state;
}

const played = (player: ReturnType<typeof setup>["player"]) =>
  player.mock.calls.map(([, sentence]) => sentence.text);

describe("PracticeState operations", () => {
  it("starts at the title with nothing chosen", () => {
    const { title } = setup();
    expect(title).toMatchObject({ status: "title", sentences: [], results: [] });
    expect(title.idx).toBeUndefined();
    expect(title.currentSentence).toBeUndefined();
    expect(title.canPlay).toBe(false);
  });

  it("runs through every sentence, playing each once, and ends at the result", () => {
    const { player, title } = setup();
    const first = stateOf(title.start(sentences));
    expect(first).toMatchObject({ status: "main", idx: 0, currentSentence: sentences[0] });
    const second = stateOf(first.nextSentence());
    const third = stateOf(second.nextSentence());
    expect(third.currentSentence).toBe(sentences[2]);
    const end = stateOf(third.nextSentence());
    expect(end.status).toBe("result");
    expect(end.idx).toBeUndefined();
    expect(played(player)).toEqual(["One.", "Two.", "Three."]);
    expect(title.status).toBe("title");
  });

  it("starts nothing with an empty list", () => {
    const { player, title } = setup();
    expect(stateOf(title.start([]))).toBe(title);
    expect(player).not.toHaveBeenCalled();
  });

  it("keeps results on quitting and clears the run on reset, keeping the library", () => {
    const { title } = setup();
    const main = stateOf(title.start(sentences)).pushResult(record).addDictionaryWord("One");
    const result = stateOf(main.goResult());
    expect(result).toMatchObject({ status: "result", results: [record] });
    expect(result.idx).toBeUndefined();
    const again = result.reset();
    expect(again).toMatchObject({
      status: "title",
      sentences: [],
      results: [],
      dictionaryWords: [],
      libraryWithMeta: library,
    });
  });

  it("replays the current sentence without changing the state", () => {
    const { player, title } = setup();
    const second = stateOf(stateOf(title.start(sentences)).nextSentence());
    expect(stateOf(second.play())).toBe(second);
    expect(played(player)).toEqual(["One.", "Two.", "Two."]);
  });

  it("adds each looked-up word once, exactly as given", () => {
    const { title } = setup();
    const words = ["world", "World", "world", ""].reduce(
      (state, word) => state.addDictionaryWord(word),
      title,
    );
    expect(words.dictionaryWords).toEqual(["world", "World", ""]);
  });

  it("replaces the library and keeps the rest", () => {
    const { title } = setup();
    const main = stateOf(title.start(sentences));
    const renamed = { ...library, library: { ...library.library, title: "Renamed" } };
    expect(main.setLibraryWithMeta(renamed)).toMatchObject({
      libraryWithMeta: renamed,
      status: "main",
      idx: 0,
    });
  });

  it("goes on when the player fails", async () => {
    const player = vi.fn<SentencePlayer>(() => Promise.reject(new Error("unknown filetype")));
    const main = stateOf(PracticeState.create(player, library).start(sentences));
    await Promise.resolve();
    expect(main.status).toBe("main");
  });
});

describe("PracticeState guards", () => {
  const { title } = setup();
  const main = stateOf(title.start(sentences));
  const result = stateOf(main.goResult());
  const withoutLibrary = PracticeState.create(() => Promise.resolve());
  const mainWithoutIdx = PracticeState.create(() => Promise.resolve(), library, {
    status: "main",
    sentences,
  });
  const pastTheEnd = PracticeState.create(() => Promise.resolve(), library, {
    status: "main",
    sentences,
    idx: 3,
  });

  it.each([
    ["start while running", () => main.start(sentences), "status is not title"],
    ["start at the result", () => result.start(sentences), "status is not title"],
    [
      "start without a library",
      () => withoutLibrary.start(sentences),
      "libraryWithMeta is undefined",
    ],
    ["next at the title", () => title.nextSentence(), "status is not main"],
    ["next at the result", () => result.nextSentence(), "status is not main"],
    ["next without a position", () => mainWithoutIdx.nextSentence(), "idx is undefined"],
    ["quit at the title", () => title.goResult(), "status is not main"],
    ["quit at the result", () => result.goResult(), "status is not main"],
    ["play at the title", () => title.play(), "cannot play"],
    ["play without a position", () => mainWithoutIdx.play(), "cannot play"],
    ["play past the last sentence", () => pastTheEnd.play(), "cannot play"],
  ])("refuses to %s", (_name, apply, message) => {
    expect(apply()).toEqual({ ok: false, error: message });
  });
});
