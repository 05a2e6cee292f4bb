import { Rating, type Grade } from "ts-fsrs";

// How one finished sentence was typed, as its study record tells. Records
// written before mistakes and speeds were stored carry neither: they count as
// no mistakes at full speed. Pauses between phrases (1 or true when they were
// on) count as a slowed playback.
export interface TypingOutcome {
  mistakeCount?: number | null;
  hintCount: number;
  audioCount: number;
  durationMs: number;
  playbackRate?: number | null;
  phrasePauses?: number | boolean | null;
}

// Where the grades part. Shares are per character of the sentence.
export const GRADE_THRESHOLDS = {
  // Hints revealing more than this share of the sentence: Again.
  againHintShare: 0.5,
  // This many replays or more: at best Hard.
  hardReplays: 2,
  // Mistakes at or above this share of the sentence: at best Hard.
  hardMistakeShare: 0.1,
  // Clean typing at full speed at or under this pace per character: Easy.
  // The time includes hearing the sentence, so this is about 30 words a
  // minute of typing.
  easyMsPerCharacter: 400,
} as const;

// Grades one finished sentence from how it was typed, with no self-grading:
// mostly revealed is Again; any hint, several replays, many mistakes for the
// length, a slowed playback or pauses between phrases is at best Hard; clean typing is Good, and
// clean, unaided typing at full speed and a brisk pace is Easy. A study
// record can be passed as it is (it runs for every record of a start).
export function gradeFromTyping(sentenceLength: number, outcome: TypingOutcome): Grade {
  const t = GRADE_THRESHOLDS;
  const length = Math.max(sentenceLength, 1);
  const mistakes = outcome.mistakeCount ?? 0;
  const rate = outcome.playbackRate ?? 1;
  if (outcome.hintCount / length > t.againHintShare) return Rating.Again;
  const hard =
    outcome.hintCount > 0 ||
    outcome.audioCount >= t.hardReplays ||
    mistakes / length >= t.hardMistakeShare ||
    rate < 1 ||
    Boolean(outcome.phrasePauses);
  if (hard) return Rating.Hard;
  const unaided = mistakes === 0 && outcome.audioCount === 0;
  if (unaided && outcome.durationMs / length <= t.easyMsPerCharacter) return Rating.Easy;
  return Rating.Good;
}
