// The number of sentences the learner means to finish each day.
export const defaultDailyGoal = 20;
export const minDailyGoal = 1;
export const maxDailyGoal = 500;

export const isDailyGoal = (value: unknown): value is number =>
  Number.isInteger(value) && (value as number) >= minDailyGoal && (value as number) <= maxDailyGoal;

// The goal typed into a form: a whole number in range, written with digits
// only (no sign, decimal point or exponent); anything else is undefined.
export function parseDailyGoal(text: string): number | undefined {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return undefined;
  const goal = Number(trimmed);
  return isDailyGoal(goal) ? goal : undefined;
}

// Today's progress toward the goal as a percentage for a bar, full at the
// goal and never beyond it.
export function goalPercent(done: number, goal: number): number {
  return Math.min(100, (Math.max(0, done) / goal) * 100);
}
