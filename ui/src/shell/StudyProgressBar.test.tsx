import { renderWithProviders } from "../test/render";
import { describe, expect, it } from "vitest";
import { StudyProgressBar } from "./StudyProgressBar";

function widths(container: HTMLElement): string[] {
  return ["green", "orange", "gray"].map((color) => {
    const segment = container.querySelector<HTMLElement>(`[data-segment="${color}"]`)!;
    return getComputedStyle(segment).width;
  });
}

describe("StudyProgressBar", () => {
  it.each([
    [1, 1, 1, ["33%", "33%", "34%"]],
    [3, 2, 5, ["30%", "20%", "50%"]],
    [1, 0, 0, ["100%", "0%", "0%"]],
    [2, 1, 0, ["66%", "33%", "1%"]],
    [0, 0, 7, ["0%", "0%", "100%"]],
    [0, 0, 0, ["0%", "0%", "100%"]],
  ])("green %i, orange %i, gray %i draws %j", (green, orange, gray, expected) => {
    const { container } = renderWithProviders(
      <StudyProgressBar greenCnt={green} orangeCnt={orange} grayCnt={gray} />,
    );
    expect(widths(container)).toEqual(expected);
  });

  it("draws the segments in order with their colours", () => {
    const { container } = renderWithProviders(
      <StudyProgressBar greenCnt={1} orangeCnt={1} grayCnt={1} />,
    );
    const segments = [...container.querySelectorAll<HTMLElement>("[data-segment]")];
    expect(segments.map((s) => getComputedStyle(s).backgroundColor)).toEqual([
      "rgb(0, 128, 0)",
      "rgb(255, 165, 0)",
      "rgb(128, 128, 128)",
    ]);
  });
});
