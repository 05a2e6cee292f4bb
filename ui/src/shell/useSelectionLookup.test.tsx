import { fireEvent } from "@testing-library/react";
import { renderWithProviders } from "../test/render";
import { describe, expect, it, vi } from "vitest";
import { useSelectionLookup } from "./useSelectionLookup";

function Page({ onText }: { onText: (text: string) => void }) {
  useSelectionLookup(onText);
  return <p data-testid="text">The quick brown fox</p>;
}

function select(node: Node, start: number, end: number) {
  const range = document.createRange();
  range.setStart(node, start);
  range.setEnd(node, end);
  const selection = document.getSelection()!;
  selection.removeAllRanges();
  selection.addRange(range);
}

describe("useSelectionLookup", () => {
  it.each([
    [4, 9, "quick"],
    [3, 10, " quick "],
  ])("hands the selection %i..%i over as %j and clears it", (start, end, expected) => {
    const onText = vi.fn();
    const { getByTestId } = renderWithProviders(<Page onText={onText} />);
    select(getByTestId("text").firstChild!, start, end);

    fireEvent.mouseUp(document.body);

    expect(onText).toHaveBeenCalledWith(expected);
    expect(document.getSelection()!.rangeCount).toBe(0);
  });

  it("ignores an empty selection but still clears the ranges", () => {
    const onText = vi.fn();
    const { getByTestId } = renderWithProviders(<Page onText={onText} />);
    select(getByTestId("text").firstChild!, 2, 2);

    fireEvent.mouseUp(document.body);

    expect(onText).not.toHaveBeenCalled();
    expect(document.getSelection()!.rangeCount).toBe(0);
  });

  it("stops once the screen is gone", () => {
    const onText = vi.fn();
    const { getByTestId, unmount } = renderWithProviders(<Page onText={onText} />);
    const node = getByTestId("text").firstChild!;
    unmount();
    document.body.appendChild(node);
    select(node, 0, 3);

    fireEvent.mouseUp(document.body);

    expect(onText).not.toHaveBeenCalled();
    node.remove();
  });
});
