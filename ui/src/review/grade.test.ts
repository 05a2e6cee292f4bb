import { Rating } from "ts-fsrs";
import { describe, expect, it } from "vitest";
import { GRADE_THRESHOLDS, gradeFromTyping, type TypingOutcome } from "./grade";

// A 40-character sentence typed cleanly at full speed, exactly at the brisk
// pace: the Easy side of every threshold.
const clean: TypingOutcome & { sentenceLength: number } = {
  sentenceLength: 40,
  mistakeCount: 0,
  hintCount: 0,
  audioCount: 0,
  durationMs: 40 * GRADE_THRESHOLDS.easyMsPerCharacter,
  playbackRate: 1,
};

describe("gradeFromTyping", () => {
  it.each<[string, Partial<typeof clean>, Rating]>([
    ["clean, full speed, brisk", {}, Rating.Easy],
    ["half the sentence revealed", { hintCount: 20 }, Rating.Hard],
    ["more than half revealed", { hintCount: 21 }, Rating.Again],
    ["one hint", { hintCount: 1 }, Rating.Hard],
    ["one replay", { audioCount: 1 }, Rating.Good],
    ["two replays", { audioCount: 2 }, Rating.Hard],
    ["a few mistakes for the length", { mistakeCount: 3 }, Rating.Good],
    ["a tenth of the sentence mistyped", { mistakeCount: 4 }, Rating.Hard],
    ["a slowed playback", { playbackRate: 0.9 }, Rating.Hard],
    ["pauses between phrases, as stored", { phrasePauses: 1 }, Rating.Hard],
    ["pauses between phrases off, as stored", { phrasePauses: 0 }, Rating.Easy],
    ["pauses between phrases in a fresh record", { phrasePauses: true }, Rating.Hard],
    [
      "a millisecond a character too slow",
      { durationMs: 40 * (GRADE_THRESHOLDS.easyMsPerCharacter + 1) },
      Rating.Good,
    ],
    [
      "a record from before mistakes and speeds",
      { mistakeCount: null, playbackRate: null },
      Rating.Easy,
    ],
    [
      "a record without those fields at all",
      { mistakeCount: undefined, playbackRate: undefined },
      Rating.Easy,
    ],
    ["an empty sentence", { sentenceLength: 0, durationMs: 100 }, Rating.Easy],
  ])("%s", (_case, change, grade) => {
    const { sentenceLength, ...typed } = { ...clean, ...change };
    expect(gradeFromTyping(sentenceLength, typed)).toBe(grade);
  });
});
