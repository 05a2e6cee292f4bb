import Box from "@mui/material/Box";
import type { ReactNode } from "react";
import { ErrorBoundary, type FallbackProps } from "react-error-boundary";
import { ErrorPage } from "./ErrorPage";
import { NavigationRail } from "./NavigationRail";
import { versionBadgeStripHeight } from "./versionBadgeStyle";

// A full page load at "/": empties every cache and ends any practice run.
export function reloadAtRoot(): void {
  window.location.pathname = "/";
}

function Fallback({ error, resetErrorBoundary }: FallbackProps) {
  return <ErrorPage error={error} reset={resetErrorBoundary} />;
}

// The screen scrolls within the window less a strip at the bottom, where the
// version badge sits: the badge never covers a screen's content, at any
// scroll position.
const mainSx = {
  pl: "60px",
  width: "100%",
  height: `calc(100vh - ${versionBadgeStripHeight})`,
  overflowY: "auto",
  display: "flex",
} as const;

// The frame of every route: the rail at the left and the screen beside it.
// Anything thrown while drawing replaces the whole frame with the error page.
export function ScreenFrame({
  children,
  onReset = reloadAtRoot,
}: {
  children: ReactNode;
  onReset?: () => void;
}) {
  return (
    <ErrorBoundary FallbackComponent={Fallback} onReset={onReset}>
      <Box sx={{ display: "flex" }}>
        <NavigationRail />
        <Box component="main" sx={mainSx}>
          {children}
        </Box>
      </Box>
    </ErrorBoundary>
  );
}
