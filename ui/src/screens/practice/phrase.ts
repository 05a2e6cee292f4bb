// The phrase a learner is stuck on: from the word at the typed position to
// the end of its clause. Clauses end where the synthesiser's phrases end:
// after a comma, semicolon, colon or dash, and before "and", "but",
// "because", "which", "that" or "when" once the clause has four words.

// A part of a sentence, by its indexes [from, to).
export interface PhraseRange {
  from: number;
  to: number;
}

const clauseWords = new Set(["and", "but", "because", "which", "that", "when"]);
const wordsBeforeClauseWord = 4;
const isSpace = (c: string | undefined) => c !== undefined && /\s/.test(c);
const isLetter = (c: string | undefined) => c !== undefined && /[A-Za-z]/.test(c);

function dashLength(text: string, at: number): number {
  if (text[at] === "\u2013" || text[at] === "\u2014") return 1;
  if (text[at] !== "-") return 0;
  if (text[at + 1] === "-") return 2;
  const spaceBefore = at === 0 || isSpace(text[at - 1]);
  const spaceAfter = at + 1 >= text.length || isSpace(text[at + 1]);
  return spaceBefore && spaceAfter ? 1 : 0;
}

const wordCount = (text: string) => text.split(/\s+/).filter((word) => word !== "").length;

// The indexes where the sentence's clauses end, in order, the text's end last.
export function clauseEnds(text: string): number[] {
  const ends: number[] = [];
  let start = 0;
  const cut = (end: number) => {
    if (text.slice(start, end).trim() !== "") ends.push(end);
    start = end;
  };
  for (let i = 0; i < text.length;) {
    const c = text[i];
    if (c === "," || c === ";" || c === ":") {
      cut(++i);
      continue;
    }
    const dash = dashLength(text, i);
    if (dash > 0) {
      cut((i += dash));
      continue;
    }
    if (!isSpace(c) && (i === 0 || isSpace(text[i - 1]))) {
      let end = i;
      while (isLetter(text[end])) end++;
      const word = text.slice(i, end).toLowerCase();
      if (
        !isLetter(text[end]) &&
        clauseWords.has(word) &&
        wordCount(text.slice(start, i)) >= wordsBeforeClauseWord
      )
        cut(i);
    }
    i++;
  }
  if (start < text.length || ends.length === 0) ends.push(text.length);
  return ends;
}

// The phrase holding `position` (the length of what is typed): from the
// start of the word there, or of the word before when the position is at a
// space, to the end of that word's clause with the spaces before it left
// out. Nothing once the whole sentence is typed: then the whole is played.
export function stuckPhrase(answer: string, position: number): PhraseRange | undefined {
  if (position >= answer.length) return undefined;
  let from = Math.max(0, position);
  while (from > 0 && isSpace(answer[from])) from--;
  while (from > 0 && !isSpace(answer[from - 1])) from--;
  while (from < answer.length && isSpace(answer[from])) from++;
  const end = clauseEnds(answer).find((candidate) => candidate > from) ?? answer.length;
  let to = end;
  while (to > from && isSpace(answer[to - 1])) to--;
  return { from, to };
}

// The range as a share of the sentence, as a recording's part is asked for.
export function shareOf(
  answer: string,
  range: PhraseRange,
): { fromRatio: number; toRatio: number } {
  const length = Math.max(answer.length, 1);
  return { fromRatio: range.from / length, toRatio: range.to / length };
}
