import { fireEvent, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ctrlKey, isPrintableKey, keyIs, type KeyHandler, useKeyHandlers } from "./useKeyHandlers";

function press(key: string, init: KeyboardEventInit = {}): boolean {
  // fireEvent returns false when the default action was prevented.
  return fireEvent.keyDown(document.body, { key, ...init });
}

describe("useKeyHandlers", () => {
  function install() {
    const enter = vi.fn();
    const lowerS = vi.fn();
    const printable = vi.fn();
    const ctrlH = vi.fn();
    const handlers: KeyHandler[] = [
      { on: keyIs("Enter"), do: enter },
      { on: ctrlKey("h"), do: ctrlH },
      { on: keyIs("s"), do: lowerS },
      { on: isPrintableKey, do: printable },
    ];
    const hook = renderHook(() => useKeyHandlers(handlers));
    return { enter, lowerS, printable, ctrlH, hook };
  }

  it.each([
    ["Enter", {}, "enter"],
    ["s", {}, "lowerS"],
    ["S", { shiftKey: true }, "printable"],
    ["h", { ctrlKey: true }, "ctrlH"],
    ["h", {}, "printable"],
    ["あ", {}, "printable"],
  ] as const)("offers %s %j to the first matching handler only", (key, init, expected) => {
    const handlers = install();
    expect(press(key, init)).toBe(false);
    for (const name of ["enter", "lowerS", "printable", "ctrlH"] as const) {
      expect(handlers[name]).toHaveBeenCalledTimes(name === expected ? 1 : 0);
    }
    expect(handlers[expected].mock.calls[0][0]).toBeInstanceOf(KeyboardEvent);
  });

  it.each(["Backspace", "Shift", "F5"])("leaves %s alone when nothing matches", (key) => {
    const handlers = install();
    expect(press(key)).toBe(true);
    expect(handlers.enter).not.toHaveBeenCalled();
    expect(handlers.printable).not.toHaveBeenCalled();
  });

  it("logs every key press and stops listening once the screen is gone", () => {
    const { enter, hook } = install();
    press("x");
    expect(console.log).toHaveBeenCalledWith("keydown", "x", expect.any(KeyboardEvent));
    hook.unmount();
    expect(press("Enter")).toBe(true);
    expect(enter).not.toHaveBeenCalled();
  });

  it("uses the handlers of the latest render", () => {
    const first = vi.fn();
    const second = vi.fn();
    const hook = renderHook(({ run }) => useKeyHandlers([{ on: keyIs("a"), do: run }]), {
      initialProps: { run: first },
    });
    hook.rerender({ run: second });
    press("a");
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
  });
});
