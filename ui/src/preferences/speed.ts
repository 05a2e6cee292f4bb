// The listening speeds the learner can choose, slowest first; 1.0 plays the
// sentence as it is.
export const speedSteps = [0.5, 0.6, 0.7, 0.8, 0.9, 1.0] as const;

export const defaultSpeed = 1.0;

// The nearest step to a stored value, so that a hand-edited file cannot
// leave the control between steps; anything but a finite number is 1.0.
export function nearestSpeed(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return defaultSpeed;
  return speedSteps.reduce((best, step) =>
    Math.abs(step - value) < Math.abs(best - value) ? step : best,
  );
}

const stepIndex = (speed: number) => speedSteps.indexOf(nearestSpeed(speed) as never);

// One step slower; the slowest stays.
export function slower(speed: number): number {
  return speedSteps[Math.max(stepIndex(speed) - 1, 0)];
}

// One step faster; 1.0 stays.
export function faster(speed: number): number {
  return speedSteps[Math.min(stepIndex(speed) + 1, speedSteps.length - 1)];
}

// "0.8x", "1.0x": always one decimal.
export function formatSpeed(speed: number): string {
  return `${speed.toFixed(1)}x`;
}

// What a request carries for the speed: nothing at 1.0, so that requests at
// the default stay as they always were.
export function rateField(speed: number): { playbackRate?: number } {
  return speed === defaultSpeed ? {} : { playbackRate: speed };
}
