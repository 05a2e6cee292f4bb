import { renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useShownCount } from "./useShownCount";

describe("useShownCount", () => {
  it("shows a frame's worth first, then grows a frame's worth at a time up to the total", async () => {
    const seen: number[] = [];
    renderHook(() => {
      const shown = useShownCount(30, 12);
      if (seen.at(-1) !== shown) seen.push(shown);
      return shown;
    });
    await waitFor(() => expect(seen.at(-1)).toBe(30));
    expect(seen).toEqual([12, 24, 30]);
  });

  it.each([
    ["a list shorter than a frame's worth", 5, [5]],
    ["an empty list", 0, [0]],
  ])("shows %s whole at once", async (_, total, expected) => {
    const { result } = renderHook(() => useShownCount(total, 12));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect([result.current]).toEqual(expected);
  });

  it("keeps what is shown when the list changes, and caps it at the new length", async () => {
    const { result, rerender } = renderHook(({ total }) => useShownCount(total, 12), {
      initialProps: { total: 30 },
    });
    await waitFor(() => expect(result.current).toBe(30));
    rerender({ total: 20 });
    expect(result.current).toBe(20);
    rerender({ total: 40 });
    expect(result.current).toBeGreaterThanOrEqual(30);
    await waitFor(() => expect(result.current).toBe(40));
  });
});
