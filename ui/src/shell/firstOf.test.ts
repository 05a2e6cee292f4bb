import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { firstOf } from "./firstOf";

describe("firstOf", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const never = new Promise<never>(() => undefined);
  it.each([
    ["the event succeeds", () => Promise.resolve("answer"), 0],
    ["the event fails", () => Promise.reject(new Error("no")), 0],
    ["the event never settles", () => never, 100],
  ])(
    "settles without failing when %s, at the latest after the limit",
    async (_case, event, waitedMs) => {
      let settled = false;
      void firstOf(event(), 100).then(() => (settled = true));
      await vi.advanceTimersByTimeAsync(99);
      expect(settled).toBe(waitedMs === 0);
      await vi.advanceTimersByTimeAsync(1);
      expect(settled).toBe(true);
    },
  );
});
