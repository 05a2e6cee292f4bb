import { useEffect, useState } from "react";
import { usePreferences } from "../../preferences/usePreferences";
import { parseDailyGoal } from "../../preferences/dailyGoal";

export interface DailyGoalField {
  // What the field shows: the text as typed.
  text: string;
  setText(text: string): void;
  // The typed goal, when it is a whole number in range.
  goal?: number;
  changed: boolean;
  // Saves the typed goal; the promise is the save's result or failure.
  save(): Promise<unknown>;
}

// The settings screen's daily goal: the stored goal as the field's first
// text, once the preferences have been read.
export function useDailyGoalField(): DailyGoalField | undefined {
  const { preferences, loaded, saveDailyGoal } = usePreferences();
  const [text, setText] = useState<string>();
  useEffect(() => {
    if (loaded) setText((shown) => shown ?? String(preferences.dailyGoal));
  }, [loaded, preferences.dailyGoal]);
  if (text === undefined) return undefined;

  const goal = parseDailyGoal(text);
  return {
    text,
    setText,
    goal,
    changed: goal !== preferences.dailyGoal,
    save: () =>
      goal === undefined ? Promise.reject(new Error("invalid daily goal")) : saveDailyGoal(goal),
  };
}
