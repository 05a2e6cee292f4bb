import { sentenceTokens } from "../screens/practice/end/sentenceTokens";

export interface WeakWord {
  word: string;
  count: number;
}

// Whether a token of the end screen's tokenisation is a word rather than a
// space or punctuation.
const isWord = (token: string) => /[A-Za-z]/.test(token);

// The words of a sentence that hold at least one of the mistake positions
// (in characters of the sentence), each once. A mistake on a space or on
// punctuation belongs to no word.
export function wordsWithMistakes(text: string, positions: readonly number[]): string[] {
  const wordAt: (string | undefined)[] = [];
  for (const token of sentenceTokens(text)) {
    for (let i = 0; i < token.length; i++) wordAt.push(isWord(token) ? token : undefined);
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
