import { fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LibraryWithMeta, RecentMistakePosition } from "../../client/types";
import { ScreenFrame } from "../../shell/ScreenFrame";
import { fakeClient, noLibraries } from "../../test/fakes";
import { renderWithProviders } from "../../test/render";
import { WeakWordsCell } from "./WeakWordsCell";

// 10 May 2024, noon in Tokyo (the tests' zone).
const now = new Date("2024-05-10T12:00:00+09:00");

const library: LibraryWithMeta = {
  path: "/l/a.yaml",
  relativePath: "a.yaml",
  filetype: "file",
  library: {
    title: "a",
    description: "",
    sentenceInfos: [
      { id: "1", text: "The weather is nice.", translation: "" },
      { id: "2", text: "Nice weather, isn't it?", translation: "" },
    ],
  },
};

const mistake = (studyLogId: number, sentenceId: string, position: number) =>
  ({ studyLogId, filePath: "a.yaml", sentenceId, position }) as RecentMistakePosition;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(now);
});

afterEach(() => {
  vi.useRealTimers();
});

describe("WeakWordsCell", () => {
  it("lists the mistyped words of the last thirty days with their counts and looks one up on a click", async () => {
    const client = fakeClient({
      loadLibraryFiles: () => Promise.resolve({ libraryWithMetas: [library], warnings: [] }),
      // "weather" in three records (twice in the first), "is" in one, and
      // two mistakes on spaces.
      fetchRecentMistakePositions: vi
        .fn()
        .mockResolvedValue([
          mistake(1, "1", 4),
          mistake(1, "1", 6),
          mistake(1, "1", 11),
          mistake(1, "1", 12),
          mistake(2, "1", 5),
          mistake(2, "1", 3),
          mistake(3, "2", 8),
        ]),
      searchInDictionary: vi.fn().mockResolvedValue(null),
    });
    renderWithProviders(<WeakWordsCell />, { client });

    const list = await screen.findByRole("list", { name: "weak words" });
    expect(screen.getByText("苦手な単語")).toBeInTheDocument();
    expect(
      within(list)
        .getAllByRole("listitem")
        .map((item) => item.textContent),
    ).toEqual(["weather 3", "is 1"]);
    expect(client.fetchRecentMistakePositions).toHaveBeenCalledWith({ fromDate: "2024-04-11" });

    fireEvent.click(within(list).getByRole("button", { name: "weather 3" }));
    expect(client.searchInDictionary).toHaveBeenCalledWith({ text: "weather" });
  });

  it("logs a failure of the mistakes and shows the error page", async () => {
    const failure = { name: "Generic", message: "failed to fetch record: no such table" };
    renderWithProviders(
      <ScreenFrame>
        <WeakWordsCell />
      </ScreenFrame>,
      {
        client: fakeClient({
          ...noLibraries,
          fetchRecentMistakePositions: () => Promise.reject(failure),
        }),
      },
    );

    await screen.findByText("エラーが発生しました");
    expect(console.error).toHaveBeenCalledWith(failure);
  });
});
