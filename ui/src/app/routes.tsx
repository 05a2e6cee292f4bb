import type { ReactNode } from "react";
import type { RouteObject } from "react-router";
import { DiagnosisScreen } from "../screens/diagnosis/DiagnosisScreen";
import { ErrorTestScreen } from "../screens/diagnosis/ErrorTestScreen";
import { HomeScreen } from "../screens/home/HomeScreen";
import { LibraryListScreen } from "../screens/library/LibraryListScreen";
import { PracticeProvider } from "../screens/practice/PracticeProvider";
import { SettingsScreen } from "../screens/settings/SettingsScreen";
import { StatisticsScreen } from "../screens/stats/StatisticsScreen";
import { ScreenFrame } from "../shell/ScreenFrame";

const framed = (path: string, screen: ReactNode): RouteObject => ({
  path,
  element: <ScreenFrame>{screen}</ScreenFrame>,
});

// The page's routes; every screen sits in a ScreenFrame.
export const routes: RouteObject[] = [
  framed("/", <HomeScreen />),
  framed("/local_library", <LibraryListScreen />),
  framed("/dictation", <PracticeProvider />),
  framed("/stats", <StatisticsScreen />),
  framed("/config", <SettingsScreen />),
  framed("/diagnosis", <DiagnosisScreen />),
  framed("/error_test", <ErrorTestScreen />),
];
