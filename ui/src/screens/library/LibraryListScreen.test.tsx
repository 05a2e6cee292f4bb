import { fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { routes } from "../../app/routes";
import type { LibraryWithMeta, LoadLibraryFilesResponse } from "../../client/types";
import { fakeClient } from "../../test/fakes";
import { studyLogClient } from "../../test/studyLog";
import { renderWithProviders } from "../../test/render";
// The routes load this screen's code when first shown; imported here, it is
// compiled before the cases run rather than inside their wait for the screen.
import "./LibraryListScreen";

const library = (name: string, sentenceCount: number): LibraryWithMeta => ({
  path: `/home/learner/quillora/${name}.quillora.yaml`,
  relativePath: `${name}.quillora.yaml`,
  filetype: "file",
  library: {
    title: `Title of ${name}`,
    description: "",
    sentenceInfos: Array.from({ length: sentenceCount }, (_, i) => ({
      text: `Sentence ${i}.`,
      translation: "",
    })),
  },
});

// The list inside the application's frame; "/dictation" shows nothing here.
const listRoutes = [
  ...routes.filter((route) => route.path !== "/dictation"),
  { path: "/dictation", element: null },
];

function show(response: LoadLibraryFilesResponse, summaries: Record<string, [number, number]>) {
  const revealLibraryDirectory = vi.fn(() => Promise.resolve(null));
  const client = fakeClient({
    ...studyLogClient([]),
    loadLibraryFiles: () => Promise.resolve(response),
    fetchStudyLogFileSummary: ({ filePath }) => {
      const [completedSentenceCount, studyingSentenceCount] = summaries[filePath];
      return Promise.resolve([{ completedSentenceCount, studyingSentenceCount }]);
    },
    revealLibraryDirectory,
  });
  return {
    ...renderWithProviders(null, { routes: listRoutes, client, path: "/local_library" }),
    revealLibraryDirectory,
  };
}

const card = async (title: string) =>
  (await screen.findByText(title)).closest(".MuiPaper-root") as HTMLElement;

const segments = (element: HTMLElement) =>
  [...element.querySelectorAll("[data-segment]")].map((segment) => getComputedStyle(segment).width);

describe("LibraryListScreen", () => {
  it.each([
    ["10 sentences, 3 completed, 2 studying", 10, [3, 2], ["30%", "20%"], ["30%", "20%", "50%"]],
    ["3 sentences, 1 and 1", 3, [1, 1], ["33%", "33%"], ["33%", "33%", "34%"]],
    ["no sentence at all", 0, [0, 0], ["0%", "0%"], ["0%", "0%", "100%"]],
  ] as const)(
    "shows %s as floored percentages and a bar",
    async (_n, count, summary, texts, bar) => {
      show(
        { libraryWithMetas: [library("a", count)], warnings: [] },
        { "a.quillora.yaml": [...summary] },
      );
      const shown = await card("Title of a");
      expect(within(shown).getByText(`全文章数: ${count}`)).toBeInTheDocument();
      expect(within(shown).getByText(`学習済み: ${texts[0]}`)).toBeInTheDocument();
      expect(within(shown).getByText(`学習中: ${texts[1]}`)).toBeInTheDocument();
      expect(segments(shown)).toEqual(bar);
    },
  );

  it("lists the libraries in the backend's order with their paths, and the warnings below", async () => {
    show(
      {
        libraryWithMetas: [library("zeta", 1), library("alpha", 1)],
        warnings: [
          { path: "/home/learner/quillora/bad.quillora.yaml", message: "Failed to parse" },
        ],
      },
      { "zeta.quillora.yaml": [0, 0], "alpha.quillora.yaml": [0, 0] },
    );
    await card("Title of alpha");
    const titles = screen.getAllByRole("heading", { level: 6 }).map((h) => h.textContent);
    expect(titles).toEqual(["Title of zeta", "Title of alpha"]);
    expect(screen.getByText("/home/learner/quillora/zeta.quillora.yaml")).toBeInTheDocument();
    expect(screen.getByText("/home/learner/quillora/bad.quillora.yaml")).toBeInTheDocument();
    expect(screen.getByText("Failed to parse")).toBeInTheDocument();
  });

  it("opens the practice with the path form-encoded, spaces and non-ASCII included", async () => {
    const odd = {
      ...library("x", 1),
      path: "/home/learner/quillora/my 日本語 & more.quillora.yaml",
    };
    const { router } = show(
      { libraryWithMetas: [odd], warnings: [] },
      { "x.quillora.yaml": [0, 0] },
    );
    fireEvent.click(within(await card("Title of x")).getByRole("button"));
    expect(router.state.location.pathname).toBe("/dictation");
    expect(router.state.location.search).toBe(
      "?path=%2Fhome%2Flearner%2Fquillora%2Fmy+%E6%97%A5%E6%9C%AC%E8%AA%9E+%26+more.quillora.yaml",
    );
    expect(new URLSearchParams(router.state.location.search).get("path")).toBe(odd.path);
  });

  it("reveals the library directory from its button", async () => {
    const { revealLibraryDirectory } = show({ libraryWithMetas: [], warnings: [] }, {});
    fireEvent.click(await screen.findByRole("button", { name: "ディレクトリを開く" }));
    expect(revealLibraryDirectory).toHaveBeenCalledWith({});
  });

  it.each([
    ["the library list", "loadLibraryFiles"],
    ["a card's summary", "fetchStudyLogFileSummary"],
  ] as const)("shows the error page when %s fails", async (_n, method) => {
    const failure = { name: "Generic", message: "broken" };
    const client = fakeClient({
      ...studyLogClient([]),
      loadLibraryFiles: () =>
        Promise.resolve({ libraryWithMetas: [library("a", 1)], warnings: [] }),
      fetchStudyLogFileSummary: () =>
        Promise.resolve([{ completedSentenceCount: 0, studyingSentenceCount: 0 }]),
      [method]: () => Promise.reject(failure),
    });
    renderWithProviders(null, { routes, client, path: "/local_library" });
    expect(await screen.findByText("エラーが発生しました")).toBeInTheDocument();
    expect(screen.getByText("broken")).toBeInTheDocument();
  });
});

describe("LibraryCard review count", () => {
  it("shows the number of each library's sentences due for review", async () => {
    const now = Date.now();
    // Most of the sentence revealed an hour ago: due again within minutes.
    const failed = (filePath: string, sentenceId: string) => ({
      filePath,
      sentenceId,
      hintCount: 9,
      audioCount: 0,
      durationMs: 9000,
      createdAt: now - 60 * 60 * 1000,
    });
    const client = fakeClient({
      loadLibraryFiles: () =>
        Promise.resolve({ libraryWithMetas: [library("a", 3), library("b", 3)], warnings: [] }),
      fetchStudyLogFileSummary: () =>
        Promise.resolve([{ completedSentenceCount: 0, studyingSentenceCount: 2 }]),
      ...studyLogClient([
        failed("a.quillora.yaml", "Sentence 0."),
        failed("a.quillora.yaml", "Sentence 2."),
        failed("a.quillora.yaml", "Sentence 9."),
      ]),
    });
    renderWithProviders(null, { routes: listRoutes, client, path: "/local_library" });

    expect(await within(await card("Title of a")).findByText("復習: 2")).toBeInTheDocument();
    expect(await within(await card("Title of b")).findByText("復習: 0")).toBeInTheDocument();
  });
});
