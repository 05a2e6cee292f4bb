import Box from "@mui/material/Box";
import { useLayoutEffect } from "react";
import { useDiagnose } from "../client/cachedQueries";
import { removeEarlyVersionBadge } from "./earlyVersionBadge";
import { versionBadgeStyle } from "./versionBadgeStyle";

// The version in the window's bottom-right corner, over every screen.
export function VersionBadge() {
  // An empty option set: refetched on showing and on focus, like the live set.
  const { data, error } = useDiagnose({});
  // The label the page's entry drew from the same answer, if any, gives way
  // in the commit that draws this one (or, when the diagnosis failed, none).
  const settled = data !== undefined || error !== null;
  useLayoutEffect(() => {
    if (settled) removeEarlyVersionBadge();
  }, [settled]);
  if (!data || error) return null;
  return (
    <Box data-testid="version-badge" sx={versionBadgeStyle}>
      v{data.version}
    </Box>
  );
}
