import type { SentenceInfo } from "../client/types";
import type { ReviewRecord } from "../review/schedule";

const HOUR = 60 * 60 * 1000;

// A library of `sentenceCount` sentences studied over ten months, with
// records graded every way (hints, replays, slowed listening, mistakes and
// paces vary from record to record), as the due-list benchmark measures it.
// `record(i)` is the i-th record in time order; each sentence gets one in
// turn.
export function studyHistory(sentenceCount = 2000) {
  const sentences: SentenceInfo[] = Array.from({ length: sentenceCount }, (_, i) => ({
    id: `s${i}`,
    text: `This is practice sentence number ${i} of the benchmark library.`,
    translation: "",
  }));
  const start = Date.UTC(2025, 0, 1);
  const record = (i: number): ReviewRecord => ({
    sentenceId: `s${i % sentenceCount}`,
    hintCount: i % 23 === 0 ? 40 : i % 7 === 0 ? 3 : 0,
    audioCount: i % 5 === 0 ? 1 : i % 11 === 0 ? 2 : 0,
    durationMs: 8000 + (i % 13) * 2000,
    mistakeCount: i % 17 === 0 ? 6 : 0,
    playbackRate: i % 19 === 0 ? 0.7 : 1,
    createdAt: start + Math.floor(i * 0.36 * HOUR),
  });
  const records = (count: number) => Array.from({ length: count }, (_, i) => record(i));
  return { sentences, record, records, now: start + 730 * 24 * HOUR };
}
