import Box from "@mui/material/Box";
import { useDiagnose } from "../client/cachedQueries";

// The version in the window's bottom-right corner, over every screen.
export function VersionBadge() {
  // An empty option set: refetched on showing and on focus, like the live set.
  const { data, error } = useDiagnose({});
  if (!data || error) return null;
  return (
    <Box
      data-testid="version-badge"
      sx={{
        position: "fixed",
        right: 0,
        bottom: 0,
        color: "grey",
        fontSize: "0.8rem",
        padding: "0.1rem 0.5rem",
        zIndex: 2000,
        pointerEvents: "none",
      }}
    >
      v{data.version}
    </Box>
  );
}
