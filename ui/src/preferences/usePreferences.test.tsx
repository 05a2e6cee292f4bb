import { act, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { Client } from "../client/Client";
import type { LoadPreferencesResponse, Preferences } from "../client/types";
import { defaultStoredPreferences, fakeClient } from "../test/fakes";
import { renderWithProviders } from "../test/render";
import { type PreferencesValue, usePreferences } from "./usePreferences";

let shown: PreferencesValue;

function Probe() {
  shown = usePreferences();
  return <output data-testid="prefs">{JSON.stringify(shown.preferences)}</output>;
}

const stored = (preferences: Preferences): LoadPreferencesResponse => ({ preferences });

// The preferences file as the native side keeps it: what is saved is read
// back by the next page.
function fileBackedClient(file: Preferences, methods: Partial<Client> = {}) {
  const saved: Preferences[] = [];
  const client = fakeClient({
    loadPreferences: vi.fn(async () => stored(file)),
    savePreferences: vi.fn(async ({ preferences }) => {
      saved.push(preferences);
      file = preferences;
      return {};
    }),
    ...methods,
  });
  return { client, saved, file: () => file };
}

const render = (client: Client) =>
  renderWithProviders(
    <>
      <Probe />
      <Probe />
    </>,
    { client },
  );
const shownPreferences = () => JSON.parse(screen.getAllByTestId("prefs")[0].textContent!);

describe("preferences", () => {
  it("are read once, changed and saved whole, and read back by the next page", async () => {
    const backing = fileBackedClient({ playbackRate: 0.7, dailyGoal: 35 });
    const first = render(backing.client);
    await vi.waitFor(() => expect(shown.loaded).toBe(true));
    expect(shownPreferences()).toEqual({ playbackRate: 0.7, dailyGoal: 35 });
    expect(backing.client.loadPreferences).toHaveBeenCalledTimes(1);

    act(() => shown.setPlaybackRate(0.6));
    expect(shownPreferences().playbackRate).toBe(0.6);
    await act(() => shown.saveDailyGoal(50));
    await vi.waitFor(() => expect(backing.saved).toHaveLength(2));
    expect(backing.saved).toEqual([
      { playbackRate: 0.6, dailyGoal: 35 },
      { playbackRate: 0.6, dailyGoal: 50 },
    ]);
    first.unmount();

    render(backing.client);
    await vi.waitFor(() =>
      expect(shownPreferences()).toEqual({ playbackRate: 0.6, dailyGoal: 50 }),
    );
  });

  // What was chosen before the read ended is kept; everything else is the
  // stored record's, saved whole.
  it.each<[string, (value: PreferencesValue) => void, Preferences]>([
    [
      "a speed",
      (value) => value.setPlaybackRate(0.9),
      { playbackRate: 0.9, dailyGoal: 80, zoom: 1.5, theme: "dark" },
    ],
    [
      "a zoom",
      (value) => value.setZoom(0.8),
      { playbackRate: 0.5, dailyGoal: 80, zoom: 0.8, theme: "dark" },
    ],
    [
      "a theme",
      (value) => value.setTheme("light"),
      { playbackRate: 0.5, dailyGoal: 80, zoom: 1.5, theme: "light" },
    ],
  ])(
    "keep %s changed before the read ended, and save it with the rest as stored",
    async (_, change, kept) => {
      let answer: (response: LoadPreferencesResponse) => void = () => undefined;
      const savePreferences = vi.fn().mockResolvedValue({});
      render(
        fakeClient({
          loadPreferences: () => new Promise((resolve) => (answer = resolve)),
          savePreferences,
          setZoom: vi.fn().mockResolvedValue(null),
        }),
      );
      act(() => change(shown));
      expect(savePreferences).not.toHaveBeenCalled();
      await act(async () =>
        answer(stored({ playbackRate: 0.5, dailyGoal: 80, zoom: 1.5, theme: "dark" })),
      );
      expect(shownPreferences()).toEqual(kept);
      expect(savePreferences).toHaveBeenCalledWith({ preferences: kept });
    },
  );

  it("apply a zoom to the window and a theme at once, and leave either out of the file at its default", async () => {
    const backing = fileBackedClient(
      { playbackRate: 0.7, dailyGoal: 35 },
      { setZoom: vi.fn().mockResolvedValue(null) },
    );
    render(backing.client);
    await vi.waitFor(() => expect(shown.loaded).toBe(true));

    act(() => shown.setZoom(1.2));
    expect(backing.client.setZoom).toHaveBeenCalledWith({ zoom: 1.2 });
    act(() => shown.setTheme("dark"));
    const chosen = { playbackRate: 0.7, dailyGoal: 35, zoom: 1.2, theme: "dark" };
    expect(shownPreferences()).toEqual(chosen);
    await vi.waitFor(() => expect(backing.saved).toHaveLength(2));
    expect(backing.file()).toEqual(chosen);

    act(() => shown.setZoom(1.0));
    act(() => shown.setTheme("system"));
    act(() => shown.setZoom(1.0));
    expect(backing.client.setZoom).toHaveBeenCalledTimes(2);
    await vi.waitFor(() => expect(backing.saved).toHaveLength(4));
    expect(backing.file()).toEqual({ playbackRate: 0.7, dailyGoal: 35 });
    expect(shownPreferences()).toEqual({ playbackRate: 0.7, dailyGoal: 35 });
  });

  it("read, switch and save the listening aids, each left out at its default", async () => {
    const backing = fileBackedClient({ playbackRate: 0.7, dailyGoal: 35, repeatCount: 2 });
    const first = render(backing.client);
    await vi.waitFor(() => expect(shown.loaded).toBe(true));
    expect(shownPreferences()).toEqual({ playbackRate: 0.7, dailyGoal: 35, repeatCount: 2 });

    act(() => shown.setPhrasePauses(true));
    expect(shownPreferences().phrasePauses).toBe(true);
    await vi.waitFor(() => expect(backing.saved).toHaveLength(1));
    await act(() => shown.saveRepeatCount(1));
    expect(shownPreferences()).toEqual({ playbackRate: 0.7, dailyGoal: 35, phrasePauses: true });
    expect(backing.saved).toEqual([
      { playbackRate: 0.7, dailyGoal: 35, phrasePauses: true, repeatCount: 2 },
      { playbackRate: 0.7, dailyGoal: 35, phrasePauses: true },
    ]);
    first.unmount();

    render(backing.client);
    await vi.waitFor(() =>
      expect(shownPreferences()).toEqual({ playbackRate: 0.7, dailyGoal: 35, phrasePauses: true }),
    );
  });

  it("switch pauses asked for before the read ended once it has, over the stored record", async () => {
    let answer: (response: LoadPreferencesResponse) => void = () => undefined;
    const savePreferences = vi.fn().mockResolvedValue({});
    render(
      fakeClient({
        loadPreferences: () => new Promise((resolve) => (answer = resolve)),
        savePreferences,
      }),
    );
    act(() => shown.setPhrasePauses(true));
    expect(savePreferences).not.toHaveBeenCalled();
    await act(async () => answer(stored({ playbackRate: 0.5, dailyGoal: 80, repeatCount: 3 })));
    await vi.waitFor(() =>
      expect(savePreferences).toHaveBeenCalledWith({
        preferences: { playbackRate: 0.5, dailyGoal: 80, phrasePauses: true, repeatCount: 3 },
      }),
    );
    expect(shownPreferences().phrasePauses).toBe(true);
  });

  it("keep the repeat count unchanged when its save fails, and pass the failure on", async () => {
    const failure = { name: "Generic", message: "failed to save preferences" };
    render(
      fakeClient({ ...defaultStoredPreferences, savePreferences: () => Promise.reject(failure) }),
    );
    await vi.waitFor(() => expect(shown.loaded).toBe(true));
    await act(() => expect(shown.saveRepeatCount(3)).rejects.toBe(failure));
    expect(shownPreferences().repeatCount).toBeUndefined();
  });

  it("fall back to the defaults when the read fails, and log why", async () => {
    const failure = { name: "Shell", message: "failed to get config dir" };
    render(fakeClient({ loadPreferences: () => Promise.reject(failure) }));
    await vi.waitFor(() => expect(shown.loaded).toBe(true));
    expect(shownPreferences()).toEqual({ playbackRate: 1.0, dailyGoal: 20 });
    expect(console.error).toHaveBeenCalledWith(failure);
  });

  it("put an off-step speed or zoom on its nearest step and unusable goal, repeats and theme back to their defaults", async () => {
    render(
      fileBackedClient({
        playbackRate: 0.74,
        dailyGoal: 0,
        phrasePauses: false,
        repeatCount: 5,
        zoom: 1.04,
        theme: "sepia" as Preferences["theme"],
      }).client,
    );
    await vi.waitFor(() =>
      expect(shownPreferences()).toEqual({ playbackRate: 0.7, dailyGoal: 20 }),
    );
  });

  it("keep the speed changed when its save fails, and log the failure", async () => {
    const failure = { name: "Generic", message: "failed to save preferences" };
    render(
      fakeClient({ ...defaultStoredPreferences, savePreferences: () => Promise.reject(failure) }),
    );
    await vi.waitFor(() => expect(shown.loaded).toBe(true));
    act(() => shown.setPlaybackRate(0.8));
    await vi.waitFor(() => expect(console.error).toHaveBeenCalledWith(failure));
    expect(shownPreferences().playbackRate).toBe(0.8);
  });

  it("keep the goal unchanged when its save fails, and pass the failure on", async () => {
    const failure = { name: "Generic", message: "failed to save preferences" };
    render(
      fakeClient({ ...defaultStoredPreferences, savePreferences: () => Promise.reject(failure) }),
    );
    await vi.waitFor(() => expect(shown.loaded).toBe(true));
    await act(() => expect(shown.saveDailyGoal(99)).rejects.toBe(failure));
    expect(shownPreferences().dailyGoal).toBe(20);
  });
});
