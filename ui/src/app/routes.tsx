import { lazy, type ReactNode, Suspense } from "react";
import type { RouteObject } from "react-router";
import { ErrorTestScreen } from "../screens/diagnosis/ErrorTestScreen";
import { HomeScreen } from "../screens/home/HomeScreen";
import { ScreenFrame } from "../shell/ScreenFrame";

// The screen the application opens on and the tiny error probe are part of
// the first script; every other screen's code (and the chart library with the
// screens that draw charts) loads when the screen is first shown, so the
// first screen draws without parsing and running them.
const LibraryListScreen = lazy(() =>
  import("../screens/library/LibraryListScreen").then((m) => ({ default: m.LibraryListScreen })),
);
const CreateLibraryScreen = lazy(() =>
  import("../screens/create/CreateLibraryScreen").then((m) => ({
    default: m.CreateLibraryScreen,
  })),
);
const PracticeProvider = lazy(() =>
  import("../screens/practice/PracticeProvider").then((m) => ({ default: m.PracticeProvider })),
);
const StatisticsScreen = lazy(() =>
  import("../screens/stats/StatisticsScreen").then((m) => ({ default: m.StatisticsScreen })),
);
const SettingsScreen = lazy(() =>
  import("../screens/settings/SettingsScreen").then((m) => ({ default: m.SettingsScreen })),
);
const DiagnosisScreen = lazy(() =>
  import("../screens/diagnosis/DiagnosisScreen").then((m) => ({ default: m.DiagnosisScreen })),
);

// The rail stays while a screen's code arrives (a few milliseconds from the
// embedded files); a navigation keeps the previous screen meanwhile.
const framed = (path: string, screen: ReactNode): RouteObject => ({
  path,
  element: (
    <ScreenFrame>
      <Suspense fallback={null}>{screen}</Suspense>
    </ScreenFrame>
  ),
});

// The page's routes; every screen sits in a ScreenFrame.
export const routes: RouteObject[] = [
  framed("/", <HomeScreen />),
  framed("/local_library", <LibraryListScreen />),
  framed("/create", <CreateLibraryScreen />),
  framed("/dictation", <PracticeProvider />),
  framed("/stats", <StatisticsScreen />),
  framed("/config", <SettingsScreen />),
  framed("/diagnosis", <DiagnosisScreen />),
  framed("/error_test", <ErrorTestScreen />),
];
