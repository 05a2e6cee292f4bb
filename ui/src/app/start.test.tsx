import { act, screen } from "@testing-library/react";
import type { Root } from "react-dom/client";
import { describe, expect, it } from "vitest";
import type { TtsFeature } from "../client/types";
import { fakeClient } from "../test/fakes";
import { renderFirstScreen } from "./renderFirstScreen";
import { start } from "./start";

describe("start", () => {
  const diagnose = () =>
    Promise.resolve({ version: "0.38.0", ttsFeature: {} as TtsFeature, ttsVoices: [] });

  it.each([
    ["takes over the first screen that the build rendered into the page", renderFirstScreen],
    ["draws the first screen into an empty root", () => ""],
  ])("%s", async (_case, markup) => {
    document.body.innerHTML = `<div id="root">${markup()}</div>`;
    const drawnRail = document.querySelector("nav");
    let root: Root | undefined;
    act(() => {
      root = start(fakeClient({ diagnose }));
    });

    expect(await screen.findByText("v0.38.0")).toBeInTheDocument();
    expect(screen.getByRole("img", { name: "logo" })).toBeInTheDocument();
    // Taken over, not drawn anew: the rail is the very element the page held.
    if (drawnRail) expect(screen.getByRole("navigation")).toBe(drawnRail);
    expect(console.error).not.toHaveBeenCalled();
    act(() => root!.unmount());
  });
});
