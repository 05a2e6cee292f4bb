import type { LibraryWithMeta, RecentMistakePosition } from "../client/types";
import { isWordToken, sentenceKey, sentenceTokens } from "../sentences/sentences";
import { formatYmd } from "../shell/format";

export interface WeakWord {
  word: string;
  count: number;
}

// The weak words come from the mistakes of the last this many days, today
// included, and the statistics screen lists this many of them.
export const WEAK_WORD_DAYS = 30;
export const WEAK_WORD_LIMIT = 20;

// The words of a sentence that hold at least one of the mistake positions
// (in characters of the sentence, as the dictation counts them: by code
// point), each once. A mistake on a space or on punctuation belongs to no
// word.
export function wordsWithMistakes(text: string, positions: readonly number[]): string[] {
  const wordAt: (string | undefined)[] = [];
  for (const token of sentenceTokens(text)) {
    for (const _character of token) wordAt.push(isWordToken(token) ? token : undefined);
  }
  const words = new Set<string>();
  for (const position of positions) {
    const word = wordAt[position];
    if (word !== undefined) words.add(word);
  }
  return [...words];
}

export interface SentenceMistakes {
  text: string;
  positions: readonly number[];
}

// How many studied sentences had mistakes in each word, most frequent first
// (ties in order of first appearance), at most `limit` words.
export function countWeakWords(sentences: readonly SentenceMistakes[], limit: number): WeakWord[] {
  const counts = new Map<string, number>();
  for (const { text, positions } of sentences) {
    for (const word of wordsWithMistakes(text, positions)) {
      counts.set(word, (counts.get(word) ?? 0) + 1);
    }
  }
  return [...counts]
    .map(([word, count]) => ({ word, count }))
    .sort((a, b) => b.count - a.count)
    .slice(0, limit);
}

// The first local day (YYYY-MM-DD) whose mistakes count towards the weak words.
export function weakWordsFromDate(now: Date): string {
  return formatYmd(new Date(now.getFullYear(), now.getMonth(), now.getDate() - WEAK_WORD_DAYS + 1));
}

// Each record's mistakes with the text of its sentence, found in the library
// the record names. Records of sentences or libraries no longer there are
// left out: their text is unknown.
export function sentenceMistakes(
  rows: readonly RecentMistakePosition[],
  libraries: readonly LibraryWithMeta[],
): SentenceMistakes[] {
  const texts = new Map<string, Map<string, string>>();
  for (const { relativePath, library } of libraries) {
    texts.set(relativePath, new Map(library.sentenceInfos.map((s) => [sentenceKey(s), s.text])));
  }
  const byRecord = new Map<number, { text: string; positions: number[] }>();
  for (const { studyLogId, filePath, sentenceId, position } of rows) {
    const text = texts.get(filePath)?.get(sentenceId);
    if (text === undefined) continue;
    const record = byRecord.get(studyLogId);
    if (record) record.positions.push(position);
    else byRecord.set(studyLogId, { text, positions: [position] });
  }
  return [...byRecord.values()];
}
