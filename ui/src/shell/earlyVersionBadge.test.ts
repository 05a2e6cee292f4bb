import { afterEach, describe, expect, it } from "vitest";
import { removeEarlyVersionBadge, showVersionEarly } from "./earlyVersionBadge";

describe("showVersionEarly", () => {
  afterEach(() => document.body.replaceChildren());

  it("draws v and the version in the badge's corner once the diagnosis has answered", async () => {
    const shown = showVersionEarly(Promise.resolve({ version: "0.38.0" }));
    expect(document.body.textContent).toBe("");

    await shown;
    const label = document.getElementById("early-version-badge")!;
    expect(label.textContent).toBe("v0.38.0");
    expect(label.parentElement).toBe(document.body);
    const style = getComputedStyle(label);
    expect([style.position, style.right, style.bottom]).toEqual(["fixed", "0px", "0px"]);
    expect([style.fontSize, style.color]).toEqual(["0.8rem", "rgb(128, 128, 128)"]);

    removeEarlyVersionBadge();
    expect(document.getElementById("early-version-badge")).toBeNull();
  });

  it.each([
    ["the diagnosis failed", () => Promise.reject({ name: "Generic", message: "no" }), false],
    ["the interface's badge is already drawn", () => Promise.resolve({ version: "0.38.0" }), true],
  ])("draws nothing when %s", async (_case, diagnosis, interfaceBadge) => {
    if (interfaceBadge) {
      const badge = document.createElement("div");
      badge.dataset.testid = "version-badge";
      document.body.append(badge);
    }
    await showVersionEarly(diagnosis());
    expect(document.getElementById("early-version-badge")).toBeNull();
  });
});
