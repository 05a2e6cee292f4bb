import CssBaseline from "@mui/material/CssBaseline";
import { createTheme, ThemeProvider } from "@mui/material/styles";
import useMediaQuery from "@mui/material/useMediaQuery";
import { type ReactNode, useMemo } from "react";
import { usePreferences } from "../preferences/usePreferences";
import { defaultTheme, themeMode } from "../preferences/theme";

// The desktop's colour scheme as the web view reports it; it changes while
// the page is shown when the desktop's does.
const prefersDark = "(prefers-color-scheme: dark)";

// The page's colours: the learner's theme, or the desktop's colour scheme
// with "system". The light theme is the widget kit's default one.
export function AppTheme({ children }: { children: ReactNode }) {
  const { preferences } = usePreferences();
  // Taking over the first screen that the build rendered (light), the first
  // render must draw it as built: classes that differ from the markup are
  // not patched. The desktop's scheme applies in the render right after; a
  // page drawn afresh has it from the first render.
  const desktopPrefersDark = useMediaQuery(prefersDark);
  const mode = themeMode(preferences.theme ?? defaultTheme, desktopPrefersDark);
  const theme = useMemo(() => createTheme({ palette: { mode } }), [mode]);
  return (
    <ThemeProvider theme={theme}>
      <CssBaseline />
      {children}
    </ThemeProvider>
  );
}
