import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { DailyBarChart } from "./DailyBarChart";

const days = ["2024-05-08", "2024-05-09", "2024-05-10"];

function valueLabels(container: HTMLElement): string[] {
  return [...container.querySelectorAll(".MuiChartsAxis-directionY .MuiChartsAxis-tickLabel")].map(
    (label) => label.textContent ?? "",
  );
}

describe("DailyBarChart's value axis", () => {
  it.each([
    ["days without anything, up to 1", [[0, 0, 0]], undefined, ["0", "1"]],
    ["empty days and a given top of 0, up to 1", [[0, 0, 0]], 0, ["0", "1"]],
    ["one record, no half steps", [[0, 1, 0]], undefined, ["0", "1"]],
    [
      "small stacked counts, whole steps",
      [
        [0, 2, 1],
        [0, 1, 1],
      ],
      undefined,
      ["0", "1", "2", "3"],
    ],
    ["empty days under a given top", [[0, 0, 0]], 4, ["0", "1", "2", "3", "4"]],
  ])("labels %s", (_case, values, max, labels) => {
    const { container } = render(
      <DailyBarChart
        days={days}
        series={values.map((row) => ({ values: row, color: "green" }))}
        height={300}
        max={max}
      />,
    );
    expect(valueLabels(container)).toEqual(labels);
  });
});
