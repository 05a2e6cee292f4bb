import Box from "@mui/material/Box";
import type { ReactNode } from "react";
import { ErrorBoundary, type FallbackProps } from "react-error-boundary";
import { ErrorPage } from "./ErrorPage";
import { NavigationRail } from "./NavigationRail";

// A full page load at "/": empties every cache and ends any practice run.
export function reloadAtRoot(): void {
  window.location.pathname = "/";
}

function Fallback({ error, resetErrorBoundary }: FallbackProps) {
  return <ErrorPage error={error} reset={resetErrorBoundary} />;
}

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
        <Box component="main" sx={{ pl: "60px", width: "100%", height: "100vh", display: "flex" }}>
          {children}
        </Box>
      </Box>
    </ErrorBoundary>
  );
}
