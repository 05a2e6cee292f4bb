import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { routes } from "../../app/routes";
import type { Client } from "../../client/Client";
import type {
  CreateLibraryResponse,
  LibraryWithMeta,
  ReadSubtitlesResponse,
} from "../../client/types";
import { fakeClient } from "../../test/fakes";
import { studyLogClient } from "../../test/studyLog";
import { renderWithProviders } from "../../test/render";
// The routes load these screens' code when first shown; imported here, it is
// compiled before the cases run rather than inside their wait for a screen.
import "../library/LibraryListScreen";
import "./CreateLibraryScreen";

// Role queries skip the visibility check: it reads the computed style of every
// element, seconds per test over the MUI form. Queries are scoped to a tab's
// panel instead, since both panels stay mounted.
const quick = { hidden: true } as const;
// A screen's code loads when first shown: seconds on a loaded machine.
const loading = { timeout: 10_000 };

afterEach(() => {
  delete window.__QUILLORA__;
});

const created = (title: string): LibraryWithMeta => ({
  path: `/home/u/quillora/${title}.quillora.yaml`,
  relativePath: `${title}.quillora.yaml`,
  filetype: "file",
  library: { title, description: "", sentenceInfos: [{ text: "One.", translation: "" }] },
});

function show(methods: Partial<Client>, path = "/create") {
  const client = fakeClient({
    ...studyLogClient([]),
    loadLibraryFiles: () => Promise.resolve({ libraryWithMetas: [], warnings: [] }),
    ...methods,
  });
  return renderWithProviders(null, { routes, client, path });
}

async function panel(tab: "テキストから" | "音声・動画と字幕から") {
  const tabButton = await screen.findByRole("tab", { name: tab, ...quick }, loading);
  fireEvent.click(tabButton);
  return screen.getByRole("tabpanel", { name: tab, ...quick });
}

const field = (within_: HTMLElement, label: string) =>
  within(within_).getByRole("textbox", { name: label, ...quick });
const button = (within_: HTMLElement, name: string) =>
  within(within_).getByRole("button", { name, ...quick });
const rows = (within_: HTMLElement) =>
  within(within(within_).getByRole("list", { name: "文の一覧", ...quick })).getAllByRole(
    "listitem",
    quick,
  );
const row = (within_: HTMLElement, n: number) =>
  within(within_).getByRole("listitem", { name: `文 ${n}`, ...quick });

// Fills the text tab and asks for its sentences.
async function splitText(text: string, title = "My text", translations = "") {
  const tab = await panel("テキストから");
  fireEvent.change(field(tab, "タイトル"), { target: { value: title } });
  fireEvent.change(field(tab, "英文"), { target: { value: text } });
  fireEvent.change(field(tab, "訳（任意・1行に1文）"), { target: { value: translations } });
  fireEvent.click(button(tab, "文に分ける"));
  return tab;
}

const threeSentences = () =>
  Promise.resolve({
    sentences: [
      { text: "First one.", translation: "一つ目。" },
      { text: "Second one.", translation: "" },
      { text: "Third one.", translation: "三つ目。" },
    ],
  });

describe("entry and routes", { timeout: 20_000 }, () => {
  it("the library list's button opens /create with its two tabs, the first shown", async () => {
    const { router } = show({}, "/local_library");
    const open = await screen.findByRole("link", { name: "ライブラリを作る", ...quick }, loading);
    expect(open.parentElement).toContainElement(
      screen.getByRole("button", { name: "ディレクトリを開く", ...quick }),
    );
    fireEvent.click(open);

    expect(
      await screen.findByRole("heading", { name: "ライブラリを作る", ...quick }, loading),
    ).toBeInTheDocument();
    expect(router.state.location.pathname).toBe("/create");
    const tabs = screen.getAllByRole("tab", quick);
    expect(tabs.map((tab) => tab.textContent)).toEqual(["テキストから", "音声・動画と字幕から"]);
    expect(tabs[0]).toHaveAttribute("aria-selected", "true");
    expect(screen.getByRole("navigation")).toBeInTheDocument();
  });
});

describe("from text", { timeout: 20_000 }, () => {
  it.each([
    ["without translations", "", null],
    ["with a second text of translations", "一つ目。\n二つ目。", "一つ目。\n二つ目。"],
  ])("sends the text %s to be split", async (_n, translations, sent) => {
    const splitTextIntoSentences = vi.fn(threeSentences);
    show({ splitTextIntoSentences });
    const tab = await splitText("First one. Second one. Third one.", "T", translations);
    await waitFor(() => expect(rows(tab)).toHaveLength(3));
    expect(splitTextIntoSentences).toHaveBeenCalledWith({
      text: "First one. Second one. Third one.",
      translations: sent,
    });
  });

  it("creates the library from the preview as edited, then the list shows it", async () => {
    const createLibrary = vi.fn(() =>
      Promise.resolve<CreateLibraryResponse>({ path: "/home/u/quillora/My text.quillora.yaml" }),
    );
    const loadLibraryFiles = vi
      .fn()
      .mockResolvedValueOnce({ libraryWithMetas: [], warnings: [] })
      .mockResolvedValue({ libraryWithMetas: [created("My text")], warnings: [] });
    const { router } = show(
      {
        splitTextIntoSentences: threeSentences,
        createLibrary,
        loadLibraryFiles,
        fetchStudyLogFileSummary: () =>
          Promise.resolve([{ completedSentenceCount: 0, studyingSentenceCount: 0 }]),
      },
      "/local_library",
    );
    fireEvent.click(
      await screen.findByRole("link", { name: "ライブラリを作る", ...quick }, loading),
    );
    const tab = await splitText("First one. Second one. Third one.", "  My text ");
    await waitFor(() => expect(rows(tab)).toHaveLength(3));
    expect(within(row(tab, 1)).getByText("First one.")).toBeInTheDocument();
    expect(within(row(tab, 1)).getByText("一つ目。")).toBeInTheDocument();

    // Edit the second sentence, then remove the first: the rest renumber.
    fireEvent.click(within(row(tab, 2)).getByRole("button", { name: "編集", ...quick }));
    fireEvent.change(within(row(tab, 2)).getByRole("textbox", { name: "英文", ...quick }), {
      target: { value: "The second one. " },
    });
    fireEvent.change(within(row(tab, 2)).getByRole("textbox", { name: "訳", ...quick }), {
      target: { value: "二つ目。" },
    });
    fireEvent.click(within(row(tab, 2)).getByRole("button", { name: "編集を終える", ...quick }));
    fireEvent.click(within(row(tab, 1)).getByRole("button", { name: "削除", ...quick }));
    expect(rows(tab)).toHaveLength(2);
    expect(within(row(tab, 1)).getByText("The second one.")).toBeInTheDocument();

    fireEvent.click(button(tab, "作成する"));

    await waitFor(() => expect(router.state.location.pathname).toBe("/local_library"));
    expect(createLibrary).toHaveBeenCalledWith({
      title: "My text",
      sentences: [
        { text: "The second one.", translation: "二つ目。" },
        { text: "Third one.", translation: "三つ目。" },
      ],
      mediaPath: null,
    });
    // The list was read again and shows the new library.
    expect(
      await screen.findByText("/home/u/quillora/My text.quillora.yaml", {}, loading),
    ).toBeInTheDocument();
    expect(loadLibraryFiles).toHaveBeenCalledTimes(2);
  });

  // Fifty rows of fields and buttons take a while in jsdom on a loaded machine.
  it(
    "shows a long preview a page at a time, numbered throughout",
    { timeout: 60_000 },
    async () => {
      const sentences = Array.from({ length: 120 }, (_, i) => ({
        text: `Sentence ${i + 1}.`,
        translation: "",
      }));
      const createLibrary = vi.fn(() => new Promise<CreateLibraryResponse>(() => {}));
      show({ splitTextIntoSentences: () => Promise.resolve({ sentences }), createLibrary });
      const tab = await splitText("many");
      await waitFor(() => expect(rows(tab)).toHaveLength(50));
      expect(within(tab).getByText("120 文")).toBeInTheDocument();

      fireEvent.click(within(tab).getByRole("button", { name: "Go to page 3", ...quick }));
      expect(rows(tab)).toHaveLength(20);
      expect(within(row(tab, 101)).getByText("Sentence 101.")).toBeInTheDocument();
      fireEvent.click(within(row(tab, 101)).getByRole("button", { name: "削除", ...quick }));
      expect(within(row(tab, 101)).getByText("Sentence 102.")).toBeInTheDocument();

      fireEvent.click(button(tab, "作成する"));
      const [request] = createLibrary.mock.calls[0] as unknown as [{ sentences: unknown[] }];
      expect(request.sentences).toHaveLength(119);
      expect(request.sentences).not.toContainEqual({ text: "Sentence 101.", translation: "" });
    },
  );

  it.each([
    ["no title", "", [], "タイトルを入れてください"],
    ["every sentence removed", "T", [1, 1, 1], "文がありません"],
  ])("does not create with %s", async (_n, title, removals, reason) => {
    show({ splitTextIntoSentences: threeSentences });
    const tab = await splitText("x", title);
    await waitFor(() => expect(rows(tab)).toHaveLength(3));
    for (const n of removals) {
      fireEvent.click(within(row(tab, n)).getByRole("button", { name: "削除", ...quick }));
    }
    expect(button(tab, "作成する")).toBeDisabled();
    expect(within(tab).getByText(reason)).toBeInTheDocument();
  });

  it("does not create while an edited sentence is empty", async () => {
    show({ splitTextIntoSentences: threeSentences });
    const tab = await splitText("x");
    await waitFor(() => expect(rows(tab)).toHaveLength(3));
    fireEvent.click(within(row(tab, 3)).getByRole("button", { name: "編集", ...quick }));
    fireEvent.change(within(row(tab, 3)).getByRole("textbox", { name: "英文", ...quick }), {
      target: { value: "  " },
    });
    expect(button(tab, "作成する")).toBeDisabled();
    expect(within(tab).getByText("英文が空の文があります")).toBeInTheDocument();
  });

  it("reads a chosen .txt file into the text, its name into an empty title", async () => {
    show({});
    const tab = await panel("テキストから");
    // "It’s – café." in Windows-1252, as an older editor would save it.
    const bytes = new Uint8Array([
      0x49, 0x74, 0x92, 0x73, 0x20, 0x96, 0x20, 0x63, 0x61, 0x66, 0xe9,
    ]);
    const file = new File([bytes], "lesson one.txt", { type: "text/plain" });
    await userEvent.upload(within(tab).getByTestId("text-file"), file);
    await waitFor(() => expect(field(tab, "英文")).toHaveValue("It’s – café"));
    expect(field(tab, "タイトル")).toHaveValue("lesson one");
  });

  it.each([
    [
      "splitting",
      { splitTextIntoSentences: () => Promise.reject({ name: "Generic", message: "no text" }) },
      "文に分けられませんでした: no text",
    ],
    [
      "creating",
      {
        splitTextIntoSentences: threeSentences,
        createLibrary: () =>
          Promise.reject({ name: "Generic", message: "the library directory cannot be written" }),
      },
      "ライブラリを作れませんでした: the library directory cannot be written",
    ],
  ] as const)("shows a failure of %s and stays", async (_n, methods, text) => {
    const { router } = show(methods);
    const tab = await splitText("First one.");
    if ("createLibrary" in methods) {
      await waitFor(() => expect(rows(tab)).toHaveLength(3));
      fireEvent.click(button(tab, "作成する"));
    }
    expect(await within(tab).findByRole("alert", quick)).toHaveTextContent(text);
    expect(router.state.location.pathname).toBe("/create");
  });
});

describe("from a recording with subtitles", { timeout: 20_000 }, () => {
  // The open dialog answers the given paths in turn.
  function dialogAnswers(...paths: (string | null)[]) {
    const invoke = vi.fn(() => Promise.resolve(paths.shift() ?? null));
    window.__QUILLORA__ = { invoke };
    return invoke;
  }

  const subtitles: ReadSubtitlesResponse = {
    sentences: [
      { text: "Hello there.", translation: "こんにちは。", startMs: 1200, endMs: 3400 },
      { text: "How are you?", translation: "", startMs: 4000, endMs: 65_050 },
    ],
    warnings: ["cue 9 starts after the end of the media and was left out"],
  };

  async function chooseAll(tab: HTMLElement) {
    fireEvent.click(button(tab, "音声・動画を選ぶ"));
    await within(tab).findByText("/v/talk.mp4");
    fireEvent.click(button(tab, "英語の字幕を選ぶ"));
    await within(tab).findByText("/v/talk.en.srt");
    fireEvent.click(button(tab, "日本語の字幕（任意）を選ぶ"));
    await within(tab).findByText("/v/talk.ja.vtt");
  }

  it("reads the chosen subtitles and previews them with their times and warnings", async () => {
    const invoke = dialogAnswers("/v/talk.mp4", "/v/talk.en.srt", "/v/talk.ja.vtt");
    const readSubtitles = vi.fn(() => Promise.resolve(subtitles));
    show({ readSubtitles });
    const tab = await panel("音声・動画と字幕から");
    await chooseAll(tab);

    await waitFor(() =>
      expect(readSubtitles).toHaveBeenLastCalledWith({
        subtitlePath: "/v/talk.en.srt",
        translationPath: "/v/talk.ja.vtt",
        mediaPath: "/v/talk.mp4",
      }),
    );
    await waitFor(() => expect(rows(tab)).toHaveLength(2));
    expect(within(row(tab, 1)).getByText("0:01.2 – 0:03.4")).toBeInTheDocument();
    expect(within(row(tab, 2)).getByText("0:04.0 – 1:05.0")).toBeInTheDocument();
    expect(within(row(tab, 1)).getByText("こんにちは。")).toBeInTheDocument();
    expect(within(tab).getByText(subtitles.warnings[0])).toBeInTheDocument();
    // The title comes from the recording's name.
    expect(field(tab, "タイトル")).toHaveValue("talk");
    // Each dialog offers its kind of file.
    const offered = invoke.mock.calls.map(
      (call) =>
        (call as unknown as [string, { options: { filters: { extensions: string[] }[] } }])[1]
          .options.filters[0].extensions,
    );
    expect(offered[0]).toContain("mkv");
    expect(offered[1]).toEqual(["srt", "vtt"]);
  });

  it("plays a sentence's span of the recording once chosen, and says why it could not", async () => {
    dialogAnswers("/v/talk.en.srt", "/v/talk.mp4");
    const readSubtitles = vi.fn(() => Promise.resolve(subtitles));
    const playMediaSpan = vi
      .fn()
      .mockResolvedValueOnce({})
      .mockRejectedValueOnce({ name: "Generic", message: "the media file is missing" });
    show({ readSubtitles, playMediaSpan });
    const tab = await panel("音声・動画と字幕から");
    fireEvent.click(button(tab, "英語の字幕を選ぶ"));
    await waitFor(() => expect(rows(tab)).toHaveLength(2));
    const playButton = (n: number) =>
      within(row(tab, n)).queryByRole("button", { name: "この部分を再生", ...quick });
    // Without a recording there is nothing to hear.
    expect(playButton(1)).toBeNull();

    // Choosing it reads the subtitles again against its length.
    fireEvent.click(button(tab, "音声・動画を選ぶ"));
    await waitFor(() =>
      expect(readSubtitles).toHaveBeenLastCalledWith({
        subtitlePath: "/v/talk.en.srt",
        translationPath: null,
        mediaPath: "/v/talk.mp4",
      }),
    );
    await waitFor(() => expect(playButton(2)).not.toBeNull());
    fireEvent.click(playButton(2)!);
    expect(playMediaSpan).toHaveBeenCalledWith({
      mediaPath: "/v/talk.mp4",
      startMs: 4000,
      endMs: 65_050,
    });
    expect(within(tab).queryByText(/再生できませんでした/)).toBeNull();

    fireEvent.click(playButton(1)!);
    expect(playMediaSpan).toHaveBeenLastCalledWith({
      mediaPath: "/v/talk.mp4",
      startMs: 1200,
      endMs: 3400,
    });
    expect(
      await within(tab).findByText("再生できませんでした: the media file is missing"),
    ).toBeInTheDocument();
  });

  it("waits for the recording before creating", async () => {
    dialogAnswers("/v/talk.en.srt");
    show({ readSubtitles: () => Promise.resolve(subtitles) });
    const tab = await panel("音声・動画と字幕から");
    fireEvent.click(button(tab, "英語の字幕を選ぶ"));
    await waitFor(() => expect(rows(tab)).toHaveLength(2));
    fireEvent.change(field(tab, "タイトル"), { target: { value: "Talk" } });
    expect(button(tab, "作成する")).toBeDisabled();
    expect(within(tab).getByText("音声・動画ファイルを選んでください")).toBeInTheDocument();
  });

  it("shows why the subtitles could not be read", async () => {
    dialogAnswers("/v/empty.srt");
    show({
      readSubtitles: () =>
        Promise.reject({ name: "Generic", message: "the subtitle file has no timed cues" }),
    });
    const tab = await panel("音声・動画と字幕から");
    fireEvent.click(button(tab, "英語の字幕を選ぶ"));
    expect(await within(tab).findByRole("alert", quick)).toHaveTextContent(
      "字幕を読めませんでした: the subtitle file has no timed cues",
    );
  });

  it("creates with the spans, shows the progress, and cancels", async () => {
    dialogAnswers("/v/talk.mp4", "/v/talk.en.srt", "/v/talk.ja.vtt");
    let failCreation: (failure: unknown) => void = () => {};
    const createLibrary = vi.fn(
      () =>
        new Promise<CreateLibraryResponse>((_, reject) => {
          failCreation = reject;
        }),
    );
    const libraryCreationProgress = vi
      .fn()
      .mockResolvedValue({ running: true, done: 3, total: 10 });
    const cancelLibraryCreation = vi.fn(() => {
      failCreation({ name: "Generic", message: "the library creation was cancelled" });
      return Promise.resolve({});
    });
    const { router } = show({
      readSubtitles: () => Promise.resolve(subtitles),
      createLibrary,
      libraryCreationProgress,
      cancelLibraryCreation,
    });
    const tab = await panel("音声・動画と字幕から");
    await chooseAll(tab);
    await waitFor(() => expect(rows(tab)).toHaveLength(2));
    fireEvent.click(within(row(tab, 2)).getByRole("button", { name: "削除", ...quick }));
    fireEvent.click(button(tab, "作成する"));

    expect(createLibrary).toHaveBeenCalledWith({
      title: "talk",
      sentences: [
        { text: "Hello there.", translation: "こんにちは。", startMs: 1200, endMs: 3400 },
      ],
      mediaPath: "/v/talk.mp4",
    });
    const bar = await within(tab).findByRole("progressbar", { name: "作成の進み具合", ...quick });
    await waitFor(() => expect(bar).toHaveAttribute("aria-valuenow", "30"));
    expect(within(tab).getByText("3 / 10")).toBeInTheDocument();
    expect(button(tab, "作成中…")).toBeDisabled();

    // Read again while it runs.
    libraryCreationProgress.mockResolvedValue({ running: true, done: 7, total: 10 });
    await waitFor(() => expect(bar).toHaveAttribute("aria-valuenow", "70"));

    fireEvent.click(button(tab, "キャンセル"));
    expect(await within(tab).findByText("作成をキャンセルしました")).toBeInTheDocument();
    expect(cancelLibraryCreation).toHaveBeenCalledWith({});
    expect(within(tab).queryByText(/作れませんでした/)).not.toBeInTheDocument();
    expect(within(tab).queryByRole("progressbar", quick)).not.toBeInTheDocument();
    expect(button(tab, "作成する")).toBeEnabled();
    expect(router.state.location.pathname).toBe("/create");

    // No more progress reads once the creation has ended (one already
    // under way may still answer).
    const pause = () => new Promise((resolve) => setTimeout(resolve, 600));
    await pause();
    const reads = libraryCreationProgress.mock.calls.length;
    await pause();
    expect(libraryCreationProgress).toHaveBeenCalledTimes(reads);
  });
});
