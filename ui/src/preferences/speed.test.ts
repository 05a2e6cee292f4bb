import { describe, expect, it } from "vitest";
import { faster, formatSpeed, nearestSpeed, rateField, slower } from "./speed";

describe("listening speed steps", () => {
  it.each([
    [1.0, 0.9, 1.0],
    [0.8, 0.7, 0.9],
    [0.6, 0.5, 0.7],
    [0.5, 0.5, 0.6],
  ])("from %s: slower %s, faster %s", (speed, down, up) => {
    expect(slower(speed)).toBe(down);
    expect(faster(speed)).toBe(up);
  });

  it.each([
    [0.8, 0.8],
    [0.74, 0.7],
    [0.2, 0.5],
    [3, 1.0],
    ["0.8", 1.0],
    [Number.NaN, 1.0],
    [null, 1.0],
  ])("reads the stored value %s as %s", (stored, speed) => {
    expect(nearestSpeed(stored)).toBe(speed);
  });

  it("shows one decimal and sends nothing at 1.0", () => {
    expect([formatSpeed(0.5), formatSpeed(1)]).toEqual(["0.5x", "1.0x"]);
    expect(rateField(1.0)).toEqual({});
    expect(rateField(0.7)).toEqual({ playbackRate: 0.7 });
  });
});
