import { screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { Client } from "../client/Client";
import type { TtsFeature } from "../client/types";
import { defaultStoredPreferences, fakeClient, noLibraries, noStudyRecords } from "../test/fakes";
import { studyLogClient } from "../test/studyLog";
import { renderWithProviders } from "../test/render";
import { routes } from "./routes";
// The routes load their screens' code when first shown; imported here, it is
// compiled before the cases run rather than inside their wait for a screen.
import "../screens/diagnosis/DiagnosisScreen";
import "../screens/library/LibraryListScreen";
import "../screens/practice/PracticeProvider";
import "../screens/settings/SettingsScreen";
import "../screens/stats/StatisticsScreen";

describe("routes", () => {
  // Backend calls that stay unanswered, for the screens that read data.
  const pending = () => new Promise<never>(() => {});
  const statistics: Partial<Client> = {
    ...noStudyRecords,
    ...noLibraries,
    ...defaultStoredPreferences,
    fetchTotalStudyLogSummary: pending,
    fetchStudyLogDailySummaries: pending,
    fetchTotalMistakeCount: pending,
    fetchStudyLogDailyMistakeCounts: pending,
  };
  const settings: Partial<Client> = {
    ...defaultStoredPreferences,
    loadConfig: () => Promise.resolve({ config: { libraryRootPath: "/home/u/quillora" } }),
    listVoices: pending,
    listBackups: pending,
  };
  const diagnosis: Partial<Client> = {
    diagnose: () =>
      Promise.resolve({ version: "0.38.0", ttsFeature: {} as TtsFeature, ttsVoices: [] }),
  };

  it.each<[string, string, Partial<Client>?]>([
    ["/local_library", "ライブラリ一覧", noLibraries],
    ["/stats", "成績表", statistics],
    ["/config", "設定", settings],
    ["/diagnosis", "環境の詳細", diagnosis],
  ])("%s shows its screen titled %s inside the frame", async (path, title, methods) => {
    renderWithProviders(null, { routes, path, client: fakeClient(methods) });
    expect(await screen.findByRole("heading", { name: title })).toBeInTheDocument();
    expect(screen.getByRole("navigation")).toBeInTheDocument();
  });

  it("opens on the home screen with the logo alone", () => {
    renderWithProviders(null, { routes });
    expect(screen.getByRole("img", { name: "logo" })).toHaveAttribute("src", "/app-icon.svg");
  });

  it("/dictation shows the start panel of the library its path names", async () => {
    const path = "/home/u/a b.quillora.yaml";
    const library = { title: "A", description: "", sentenceInfos: [] };
    const client = fakeClient({
      ...studyLogClient([]),
      ...defaultStoredPreferences,
      loadLibraryFiles: () =>
        Promise.resolve({
          libraryWithMetas: [
            { path, relativePath: "a b.quillora.yaml", filetype: "file", library },
          ],
          warnings: [],
        }),
      fetchStudyLogFileSummary: () =>
        Promise.resolve([{ completedSentenceCount: 0, studyingSentenceCount: 0 }]),
      fetchStudyLogSentenceSummaries: () => Promise.resolve([]),
      fetchStudyLogFileSummaryDailyStack: () => Promise.resolve([]),
    });
    renderWithProviders(null, {
      routes,
      client,
      path: `/dictation?${new URLSearchParams({ path })}`,
    });
    expect(
      await screen.findByRole("button", { name: "先頭から順にすべて (1)" }),
    ).toBeInTheDocument();
    expect(screen.getByRole("navigation")).toBeInTheDocument();
  });

  it("shows the router's not-found page outside the table", async () => {
    renderWithProviders(null, { routes, path: "/nowhere" });
    expect(await screen.findByText(/404/)).toBeInTheDocument();
  });

  it("/error_test ends on the error page with the backend record", async () => {
    const returnError = vi
      .fn()
      .mockRejectedValue({ name: "Generic", message: "this is test error message" });
    renderWithProviders(null, {
      routes,
      path: "/error_test",
      client: fakeClient({ returnError }),
    });

    expect(screen.getByText("No Error")).toBeInTheDocument();
    expect(await screen.findByText("エラーが発生しました")).toBeInTheDocument();
    expect(screen.getByRole("heading", { level: 2 })).toHaveTextContent("エラー名: Generic");
    expect(screen.getByText("this is test error message")).toBeInTheDocument();
  });
});
