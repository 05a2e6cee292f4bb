import { renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { LogProvider, memoryLog, useLog } from "./LogContext";

describe("log sink", () => {
  it("keeps entries without a provider and hands values back", () => {
    const log = memoryLog();
    const failure = { name: "Generic", message: "m" };

    expect(log.info(42)).toBe(42);
    expect(log.error(failure)).toBe(failure);
    expect(log.entries()).toEqual([
      { type: "info", content: 42 },
      { type: "error", content: failure },
    ]);
  });

  it("writes to the console under LogProvider and records nothing", () => {
    const { result } = renderHook(() => useLog(), { wrapper: LogProvider });

    expect(result.current.info("hello")).toBe("hello");
    expect(result.current.error("bad")).toBe("bad");

    expect(console.info).toHaveBeenCalledWith("hello");
    expect(console.error).toHaveBeenCalledWith("bad");
    expect(result.current.entries()).toEqual([]);
  });
});
