import { screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { fakeClient } from "../test/fakes";
import { renderWithProviders } from "../test/render";
import { showVersionEarly } from "./earlyVersionBadge";
import { VersionBadge } from "./VersionBadge";

describe("VersionBadge", () => {
  it("shows v and the version once the diagnosis has arrived", async () => {
    const diagnose = vi
      .fn()
      .mockResolvedValue({ version: "0.38.0", ttsFeature: {}, ttsVoices: [] });
    renderWithProviders(<VersionBadge />, { client: fakeClient({ diagnose }) });

    const badge = await screen.findByText("v0.38.0");
    const style = getComputedStyle(badge);
    expect(style.position).toBe("fixed");
    expect(style.right).toBe("0px");
    expect(style.bottom).toBe("0px");
    expect(style.fontSize).toBe("0.8rem");
    expect(style.color).toBe("rgb(128, 128, 128)");
    expect(diagnose).toHaveBeenCalledWith({});
  });

  it("shows nothing when the diagnosis failed", async () => {
    const diagnose = vi.fn().mockRejectedValue({ name: "Generic", message: "no" });
    renderWithProviders(<VersionBadge />, { client: fakeClient({ diagnose }) });

    await vi.waitFor(() => expect(diagnose).toHaveBeenCalled());
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(screen.queryByTestId("version-badge")).not.toBeInTheDocument();
  });

  it("takes the place of the label the page's entry drew from the same answer", async () => {
    const answer = Promise.resolve({ version: "0.38.0", ttsFeature: {}, ttsVoices: [] });
    void showVersionEarly(answer);
    await answer;
    const early = document.getElementById("early-version-badge")!;
    // Whether the badge was there when the label went: no frame without either.
    const badgeAtRemoval: boolean[] = [];
    const watcher = new MutationObserver(() => {
      if (!early.isConnected && badgeAtRemoval.length === 0)
        badgeAtRemoval.push(screen.queryByTestId("version-badge") !== null);
    });
    watcher.observe(document.body, { childList: true, subtree: true });

    const diagnose = vi.fn().mockReturnValue(answer);
    renderWithProviders(<VersionBadge />, { client: fakeClient({ diagnose }) });

    expect(await screen.findByTestId("version-badge")).toHaveTextContent("v0.38.0");
    await vi.waitFor(() => expect(badgeAtRemoval).toEqual([true]));
    watcher.disconnect();
  });
});
