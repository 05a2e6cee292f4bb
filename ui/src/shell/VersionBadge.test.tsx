import { screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { fakeClient } from "../test/fakes";
import { renderWithProviders } from "../test/render";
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
});
