import { act, screen } from "@testing-library/react";
import type { Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createQueryClient, diagnoseQueryKey } from "../client/cachedQueries";
import { methodQueryKey } from "../client/queryKeys";
import type { TtsFeature } from "../client/types";
import { defaultStoredPreferences, fakeClient } from "../test/fakes";
import { CARDS_STORAGE_KEY } from "../review/cardText";
import { renderFirstScreen } from "./renderFirstScreen";
import { readScheduleAfterFirstScreen, start } from "./start";

const readScheduledCards = vi.hoisted(() => vi.fn());
vi.mock("../review/pageSchedule", () => ({ readScheduledCards }));

// Cards kept by an earlier start: the schedule reads them once the first
// screen is complete.
beforeEach(() => localStorage.setItem(CARDS_STORAGE_KEY, "{}"));
afterEach(() => localStorage.clear());

describe("start", () => {
  const diagnose = () =>
    Promise.resolve({ version: "0.38.0", ttsFeature: {} as TtsFeature, ttsVoices: [] });

  it.each([
    ["takes over the first screen that the build rendered into the page", renderFirstScreen],
    ["draws the first screen into an empty root", () => ""],
  ])("%s", async (_case, markup) => {
    readScheduledCards.mockClear();
    document.body.innerHTML = `<div id="root">${markup()}</div>`;
    const drawnRail = document.querySelector("nav");
    let root: Root | undefined;
    act(() => {
      // The theme comes from the preferences, read at start.
      root = start(fakeClient({ ...defaultStoredPreferences, diagnose }));
    });

    expect(await screen.findByText("v0.38.0")).toBeInTheDocument();
    expect(screen.getByRole("img", { name: "logo" })).toBeInTheDocument();
    // Taken over, not drawn anew: the rail is the very element the page held.
    if (drawnRail) expect(screen.getByRole("navigation")).toBe(drawnRail);
    expect(console.error).not.toHaveBeenCalled();
    // Once the badge has its version, the kept cards are read. Waited for here
    // so that the read (the schedule's module loads apart, slowly on a busy
    // machine) lands in this test and not in a later one.
    await vi.waitFor(() => expect(readScheduledCards).toHaveBeenCalledTimes(1), {
      timeout: 15_000,
    });
    act(() => root!.unmount());
  });
});

describe("start on a dark desktop", () => {
  const diagnose = () =>
    Promise.resolve({ version: "0.38.0", ttsFeature: {} as TtsFeature, ttsVoices: [] });
  const darkDesktop = (query: string) =>
    ({
      matches: query.includes("prefers-color-scheme: dark"),
      media: query,
      addEventListener: () => undefined,
      removeEventListener: () => undefined,
    }) as unknown as MediaQueryList;

  // The rail's buttons' classes once the version badge is shown.
  async function railClasses(markup: string): Promise<string[]> {
    readScheduledCards.mockClear();
    document.body.innerHTML = `<div id="root">${markup}</div>`;
    let root: Root | undefined;
    act(() => {
      root = start(fakeClient({ ...defaultStoredPreferences, diagnose }));
    });
    await screen.findByText("v0.38.0");
    await vi.waitFor(() => expect(readScheduledCards).toHaveBeenCalledTimes(1));
    const classes = screen.getAllByRole("link").map((link) => link.className);
    act(() => root!.unmount());
    return classes;
  }

  it("draws the first screen it takes over in the dark theme, as it draws a fresh one", async () => {
    const built = renderFirstScreen();
    vi.stubGlobal("matchMedia", darkDesktop);
    try {
      const drawn = await railClasses("");
      const takenOver = await railClasses(built);
      expect(takenOver).toEqual(drawn);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe("readScheduleAfterFirstScreen", () => {
  // Long enough for a frame and a timer to pass.
  const aWhile = () => new Promise((resolve) => setTimeout(resolve, 50));

  it.each([
    ["answered", () => Promise.resolve({ version: "0.38.0" })],
    ["failed", () => Promise.reject(new Error("no diagnosis"))],
  ])("reads the kept cards once the diagnosis has %s, and only once", async (_case, diagnose) => {
    readScheduledCards.mockClear();
    const queryClient = createQueryClient();
    readScheduleAfterFirstScreen(queryClient);
    let answer = () => {};
    const answered = new Promise<void>((resolve) => (answer = resolve));
    const fetchDiagnosis = () =>
      queryClient
        .fetchQuery({ queryKey: diagnoseQueryKey, queryFn: () => answered.then(diagnose) })
        .catch(() => undefined);

    await queryClient.fetchQuery({
      queryKey: methodQueryKey("loadLibraryFiles", {}),
      queryFn: () => Promise.resolve([]),
    });
    const asked = fetchDiagnosis();
    await aWhile();
    expect(readScheduledCards, "read while the diagnosis was awaited").not.toHaveBeenCalled();

    answer();
    await asked;
    await vi.waitFor(() => expect(readScheduledCards).toHaveBeenCalledTimes(1));
    await queryClient.refetchQueries({ queryKey: diagnoseQueryKey }).catch(() => undefined);
    await aWhile();
    expect(readScheduledCards, "read again on a later diagnosis").toHaveBeenCalledTimes(1);
  });

  it("starts no schedule when no cards are kept", async () => {
    readScheduledCards.mockClear();
    localStorage.clear();
    localStorage.setItem("another key", "{}");
    const queryClient = createQueryClient();
    readScheduleAfterFirstScreen(queryClient);
    await queryClient.fetchQuery({
      queryKey: diagnoseQueryKey,
      queryFn: () => Promise.resolve({ version: "0.38.0" }),
    });
    await aWhile();
    expect(readScheduledCards).not.toHaveBeenCalled();
  });
});
