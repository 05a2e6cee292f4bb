import { afterNextPaint } from "./afterNextPaint";
import { versionBadgeStyle } from "./versionBadgeStyle";

const earlyBadgeId = "early-version-badge";

// Draws the version badge from the page's entry as soon as the diagnosis has
// answered, before the interface has taken the page over: the same label
// from the same answer, placed outside the interface's root, which it leaves
// untouched. The interface's badge removes it once its own diagnosis (this
// very answer, on its first call) has settled. A failed diagnosis draws
// nothing, as the badge does. Settles once the label has had a frame to be
// painted in, or once the diagnosis failed.
export function showVersionEarly(diagnosis: Promise<{ version: string }>): Promise<void> {
  return diagnosis.then(
    ({ version }) => {
      if (document.querySelector('[data-testid="version-badge"]')) return;
      const label = document.createElement("div");
      label.id = earlyBadgeId;
      Object.assign(label.style, versionBadgeStyle);
      label.textContent = `v${version}`;
      document.body.append(label);
      return afterNextPaint();
    },
    () => undefined,
  );
}

export function removeEarlyVersionBadge(): void {
  document.getElementById(earlyBadgeId)?.remove();
}
