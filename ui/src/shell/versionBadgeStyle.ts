// How the version badge looks, as plain style properties: the badge applies
// them, and so does the page's entry, which draws the same label before the
// interface has taken the page over (a style without the interface's code).
export const versionBadgeStyle = {
  position: "fixed",
  right: "0",
  bottom: "0",
  color: "grey",
  fontSize: "0.8rem",
  padding: "0.1rem 0.5rem",
  zIndex: "2000",
  pointerEvents: "none",
} as const;

// The height of the window's bottom strip that the badge takes (its line of
// 0.8rem text and its padding), which the screens leave free.
export const versionBadgeStripHeight = "1.5rem";
