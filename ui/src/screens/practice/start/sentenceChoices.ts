import type { SentenceInfo, StudyLogSentenceSummary } from "../../../client/types";
import { sentenceKey } from "../../../sentences/sentences";

// How many sentences the unstudied, weak and random choices run at most.
export const RUN_SIZE = 10;

export interface StartCounts {
  totalCnt: number;
  completedCnt: number;
  studyingCnt: number;
}

export const unstudiedCount = ({ totalCnt, completedCnt, studyingCnt }: StartCounts): number =>
  totalCnt - completedCnt - studyingCnt;

// The size a choice announces on its button and takes at most.
export const runSize = (count: number): number => Math.max(0, Math.min(count, RUN_SIZE));

// In library order, the first `n` sentences that have no study record.
export function unstudiedSentences(
  sentences: readonly SentenceInfo[],
  summaries: readonly StudyLogSentenceSummary[],
  n: number,
): SentenceInfo[] {
  const studied = new Set(summaries.map((row) => row.sentenceId));
  return sentences.filter((sentence) => !studied.has(sentenceKey(sentence))).slice(0, n);
}

// In library order, the first `n` sentences whose latest record used a hint
// or a replay.
export function weakSentences(
  sentences: readonly SentenceInfo[],
  summaries: readonly StudyLogSentenceSummary[],
  n: number,
): SentenceInfo[] {
  const weak = new Set(
    summaries.filter((row) => row.isStudying === 1).map((row) => row.sentenceId),
  );
  return sentences.filter((sentence) => weak.has(sentenceKey(sentence))).slice(0, n);
}

// Each sentence draws a number from [0, 1); the smallest RUN_SIZE draws run.
export function randomSentences(
  sentences: readonly SentenceInfo[],
  random: () => number = Math.random,
): SentenceInfo[] {
  return sentences
    .map((sentence) => ({ sentence, draw: random() }))
    .sort((a, b) => a.draw - b.draw)
    .slice(0, RUN_SIZE)
    .map(({ sentence }) => sentence);
}
