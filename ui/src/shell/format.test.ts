import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { addDays, dayLabel, formatMinutesSeconds, formatYmd } from "./format";

describe("formatMinutesSeconds", () => {
  it.each([
    [0, "00:00"],
    [999, "00:00"],
    [7 * 60_000 + 5_000, "07:05"],
    [59_999, "00:59"],
    [60_000, "01:00"],
    [3_599_999, "59:59"],
    [3_600_000, "00:00"],
    [3_725_000, "02:05"],
  ])("%i ms is %s", (ms, text) => {
    expect(formatMinutesSeconds(ms)).toBe(text);
  });
});

describe("formatYmd and addDays", () => {
  it.each([
    ["5 January", new Date(2024, 0, 5, 0, 0), "2024-01-05"],
    ["New Year's Eve", new Date(2024, 11, 31, 23, 59), "2024-12-31"],
  ])("pads %s: %s", (_what, date, text) => {
    expect(formatYmd(date)).toBe(text);
  });

  it("uses the local calendar date, not the UTC one", () => {
    // 16:00 UTC is already the next day at +09:00, the suite's time zone.
    expect(formatYmd(new Date("2024-05-03T16:00:00Z"))).toBe("2024-05-04");
  });

  it.each([
    [7, "2024-03-08T12:00:00Z"],
    [-7, "2024-02-23T12:00:00Z"],
    [0, "2024-03-01T12:00:00Z"],
  ])("adds %i × 24 hours", (n, iso) => {
    expect(addDays(new Date("2024-03-01T12:00:00Z"), n).toISOString()).toBe(
      new Date(iso).toISOString(),
    );
  });
});

describe("dayLabel", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each([
    ["2024-05-15T10:00", "2024-05-15", "今日"],
    ["2024-05-15T10:00", "2024-05-14", "昨日"],
    ["2024-06-01T00:30", "2024-05-31", "昨日"],
    ["2025-01-01T09:00", "2024-12-31", "昨日"],
    ["2024-05-15T10:00", "2024-05-03", "3 日"],
    ["2024-05-15T10:00", "2024-05-16", "16 日"],
    ["2024-05-15T10:00", "2024-04-30", "4 月 30 日"],
    ["2024-05-15T10:00", "2023-05-03", "5 月 3 日"],
    ["2024-05-15T10:00", "2024-12-01", "12 月 1 日"],
  ])("on %s labels %s as %s", (now, day, label) => {
    vi.setSystemTime(new Date(now));
    expect(dayLabel(day)).toBe(label);
  });
});
