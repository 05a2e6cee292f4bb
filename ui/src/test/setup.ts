import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { afterEach, beforeEach, expect, vi } from "vitest";
import { unexpectedCalls } from "./fakes";
import { StudyCalendarStandIn } from "./StudyCalendarStandIn";

// The study calendar draws with what jsdom lacks (SVG text measuring, media
// queries); here a stand-in lists the days it is given. The browser tests see
// the real one.
vi.mock("react-activity-calendar", () => ({ ActivityCalendar: StudyCalendarStandIn }));

beforeEach(() => {
  // The client logs every call and React logs caught errors; tests that care
  // read these spies.
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  const calls = unexpectedCalls.splice(0);
  expect(calls, "backend calls the test did not announce").toEqual([]);
});
