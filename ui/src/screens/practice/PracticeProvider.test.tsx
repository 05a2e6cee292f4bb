import { fireEvent, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { Client } from "../../client/Client";
import type { LibraryWithMeta } from "../../client/types";
import { ScreenFrame } from "../../shell/ScreenFrame";
import { defaultStoredPreferences, fakeClient } from "../../test/fakes";
import { studyLogClient } from "../../test/studyLog";
import { renderWithProviders } from "../../test/render";
import { PracticeProvider, type PracticeDefaults } from "./PracticeProvider";

const oddPath = "/home/learner/quillora/my 日本語 & more.quillora.yaml";

const library = (path: string, title: string): LibraryWithMeta => ({
  path,
  relativePath: path.split("/").at(-1)!,
  filetype: "file",
  library: {
    title,
    description: "",
    sentenceInfos: [
      { id: "1", text: "One.", translation: "一" },
      { id: "2", text: "Two.", translation: "二" },
    ],
  },
});

const libraries = [
  library("/home/learner/quillora/plain.quillora.yaml", "Plain"),
  library(oddPath, "Odd"),
];

function show(path: string, methods: Partial<Client> = {}, defaults: PracticeDefaults = {}) {
  const client = fakeClient({
    ...defaultStoredPreferences,
    loadLibraryFiles: () => Promise.resolve({ libraryWithMetas: libraries, warnings: [] }),
    ...methods,
  });
  const routes = [
    {
      path: "/dictation",
      element: (
        <ScreenFrame>
          <PracticeProvider {...defaults} />
        </ScreenFrame>
      ),
    },
  ];
  return renderWithProviders(null, { routes, client, path });
}

const started = {
  defaultStatus: "main",
  defaultSentenceId: 1,
  defaultSentences: libraries[1].library.sentenceInfos,
} as const;

describe("PracticeProvider", () => {
  it("finds the library named by a form-encoded path with spaces and non-ASCII", async () => {
    const search = new URLSearchParams({ path: oddPath }).toString();
    show(`/dictation?${search}`, {}, started);
    expect(await screen.findByText("進捗 2/2")).toBeInTheDocument();
  });

  it("takes the default path when the address has none", async () => {
    show("/dictation", {}, { ...started, defaultFilePath: oddPath });
    expect(await screen.findByText("進捗 2/2")).toBeInTheDocument();
  });

  it("shows nothing for a path that names no library", async () => {
    const loadLibraryFiles = vi.fn(() =>
      Promise.resolve({ libraryWithMetas: libraries, warnings: [] }),
    );
    show("/dictation?path=%2Fnowhere.quillora.yaml", { loadLibraryFiles }, started);
    await vi.waitFor(() => expect(loadLibraryFiles).toHaveBeenCalled());
    expect(screen.queryByText(/進捗/)).toBeNull();
    expect(screen.queryByText("エラーが発生しました")).toBeNull();
  });

  it("shows the error page when the library list fails", async () => {
    show("/dictation?path=x", {
      loadLibraryFiles: () => Promise.reject({ name: "Generic", message: "no library directory" }),
    });
    expect(await screen.findByText("no library directory")).toBeInTheDocument();
    expect(console.error).toHaveBeenCalledWith({
      name: "Generic",
      message: "no library directory",
    });
  });

  it("opens on the start panel and a choice starts the dictation with the first sentence spoken", async () => {
    const speak = vi.fn(() => Promise.resolve(null));
    show(`/dictation?path=${encodeURIComponent(libraries[0].path)}`, {
      speak,
      ...studyLogClient([]),
      fetchStudyLogFileSummary: () =>
        Promise.resolve([{ completedSentenceCount: 0, studyingSentenceCount: 0 }]),
      fetchStudyLogSentenceSummaries: () => Promise.resolve([]),
      fetchStudyLogFileSummaryDailyStack: () => Promise.resolve([]),
    });
    fireEvent.click(await screen.findByRole("button", { name: "先頭から順にすべて (1)" }));
    expect(await screen.findByText("進捗 1/2")).toBeInTheDocument();
    expect(speak).toHaveBeenCalledExactlyOnceWith({ text: "One." });
  });
});
