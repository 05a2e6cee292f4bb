import { screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LibraryWithMeta, ReviewRecordRow } from "../../client/types";
import { ScreenFrame } from "../../shell/ScreenFrame";
import {
  defaultStoredPreferences,
  fakeClient,
  noLibraries,
  noStudyRecords,
} from "../../test/fakes";
import { studyLogClient } from "../../test/studyLog";
import { renderWithProviders } from "../../test/render";
import { StudyHabitCells } from "./StudyHabitCells";

// 10 May 2024, noon in Tokyo (the tests' zone).
const now = new Date("2024-05-10T12:00:00+09:00");

const library = (name: string, ids: string[]): LibraryWithMeta => ({
  path: `/l/${name}`,
  relativePath: name,
  filetype: "file",
  library: {
    title: name,
    description: "",
    sentenceInfos: ids.map((id) => ({ id, text: "Short one.", translation: "" })),
  },
});

// Most of the sentence revealed yesterday: due again today.
const failed = (filePath: string, sentenceId: string): ReviewRecordRow => ({
  filePath,
  sentenceId,
  hintCount: 8,
  audioCount: 0,
  durationMs: 9000,
  createdAt: now.getTime() - 24 * 60 * 60 * 1000,
});

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(now);
});

afterEach(() => {
  vi.useRealTimers();
});

describe("StudyHabitCells", () => {
  it("shows the due sentences of all libraries, the calendar and the current streak", async () => {
    renderWithProviders(<StudyHabitCells />, {
      client: fakeClient({
        ...defaultStoredPreferences,
        loadLibraryFiles: () =>
          Promise.resolve({
            libraryWithMetas: [library("a.yaml", ["1", "2"]), library("b.yaml", ["1"])],
            warnings: [],
          }),
        ...studyLogClient([failed("a.yaml", "1"), failed("a.yaml", "2"), failed("b.yaml", "1")]),
        fetchStudyDayCounts: () =>
          Promise.resolve([
            { date: "2024-05-01", sentenceCount: 4 },
            { date: "2024-05-08", sentenceCount: 25 },
            { date: "2024-05-09", sentenceCount: 3 },
          ]),
      }),
    });

    const due = (await screen.findByText("今日の復習")).parentElement!;
    await vi.waitFor(() => expect(due.querySelector("h1")).toHaveTextContent("3"));
    // Yesterday and the day before, today not yet studied.
    expect(screen.getByText("連続 2 日")).toBeInTheDocument();
    const calendar = await screen.findByRole("list", { name: "study calendar" });
    expect(
      within(calendar)
        .getAllByRole("listitem")
        .map((day) => day.textContent),
    ).toEqual([
      "2023-05-06: 0",
      "2024-05-01: 4",
      "2024-05-08: 25",
      "2024-05-09: 3",
      "2024-05-10: 0",
    ]);
  });

  it("logs a failure of the study records and shows the error page", async () => {
    const failure = { name: "Generic", message: "failed to fetch record: no such column" };
    renderWithProviders(
      <ScreenFrame>
        <StudyHabitCells />
      </ScreenFrame>,
      {
        client: fakeClient({
          ...noStudyRecords,
          ...noLibraries,
          ...defaultStoredPreferences,
          fetchReviewLogSignature: () => Promise.reject(failure),
        }),
      },
    );

    await screen.findByText("エラーが発生しました");
    expect(console.error).toHaveBeenCalledWith(failure);
  });
});
