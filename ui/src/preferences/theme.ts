import type { ThemeChoice } from "../client/types";

export const defaultTheme: ThemeChoice = "system";

export const themeChoices: readonly { value: ThemeChoice; label: string }[] = [
  { value: "system", label: "システムに合わせる" },
  { value: "light", label: "ライト" },
  { value: "dark", label: "ダーク" },
];

// A stored value that is one of the choices; anything else is "system".
export function usableTheme(value: unknown): ThemeChoice {
  return themeChoices.some((choice) => choice.value === value)
    ? (value as ThemeChoice)
    : defaultTheme;
}

// The colours to draw with: the choice, or the desktop's when it is "system".
export function themeMode(choice: ThemeChoice, desktopPrefersDark: boolean): "light" | "dark" {
  if (choice === "system") return desktopPrefersDark ? "dark" : "light";
  return choice;
}
