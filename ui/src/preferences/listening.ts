import type { Preferences } from "../client/types";

// The listening aids kept with the preferences: pauses between phrases (off
// by default) and how many times each playback plays the sentence (1 to 3).
// A record holds them only when they differ from their defaults, so that a
// record, a saved file and a request with the defaults are exactly as they
// were before the aids existed.

export const repeatCounts = [1, 2, 3] as const;
export const defaultRepeatCount = 1;

export const phrasePausesOn = (preferences: Preferences): boolean =>
  preferences.phrasePauses === true;

export const repeatCountOf = (preferences: Preferences): number =>
  isRepeatCount(preferences.repeatCount) ? preferences.repeatCount : defaultRepeatCount;

export function isRepeatCount(count: unknown): count is number {
  return repeatCounts.includes(count as (typeof repeatCounts)[number]);
}

// The preferences with the aids set, each left out at its default.
export function withListening(
  preferences: Preferences,
  aids: { phrasePauses?: boolean; repeatCount?: number },
): Preferences {
  const { phrasePauses: _pauses, repeatCount: _repeats, ...rest } = preferences;
  const pauses = aids.phrasePauses ?? phrasePausesOn(preferences);
  const repeats = aids.repeatCount ?? repeatCountOf(preferences);
  return {
    ...rest,
    ...(pauses && { phrasePauses: true }),
    ...(repeats !== defaultRepeatCount && { repeatCount: repeats }),
  };
}

// The fields a play or speak request carries for the aids: none at the defaults.
export function listeningFields(preferences: Preferences): {
  phrasePauses?: boolean;
  repeatCount?: number;
} {
  const repeats = repeatCountOf(preferences);
  return {
    ...(phrasePausesOn(preferences) && { phrasePauses: true }),
    ...(repeats !== defaultRepeatCount && { repeatCount: repeats }),
  };
}
