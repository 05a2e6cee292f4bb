// The keyboard form of a sentence: the sentence as a learner types it on an
// ordinary keyboard. Real material is full of characters no key types
// (curly quotes, dashes, ellipses, special spaces, full-width letters from
// Japanese-made files); each becomes what the learner presses for it, so a
// sentence can be finished from the keyboard alone. A letter with a
// diacritic stays itself and also accepts its base letter.
//
// Positions are code points throughout, as the answer line draws them.

// Single characters and what a keyboard types for them.
const replacements = new Map<string, string>();
const replace = (characters: string, typed: string) => {
  for (const character of characters) replacements.set(character, typed);
};
replace("\u2019\u2018\u201A\u201B\u02BC\u2032", "'");
replace("\u201C\u201D\u201E\u201F\u2033", '"');
replace("\u2010\u2011\u2012\u2013\u2014\u2015\u2212", "-");
replace("\u2026", "...");
// No-break, the typographic spaces from en quad to hair space, narrow
// no-break and ideographic.
replace(
  "\u00A0\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A\u202F\u3000",
  " ",
);

// Letters whose diacritic is part of the letter itself, so that Unicode
// decomposition does not yield their base letter.
const baseLetters = new Map<string, string>([
  ["ø", "o"],
  ["Ø", "O"],
  ["đ", "d"],
  ["Đ", "D"],
  ["ł", "l"],
  ["Ł", "L"],
  ["ı", "i"],
  ["ħ", "h"],
  ["Ħ", "H"],
]);

const combiningMark = /^\p{M}$/u;
const isCombiningMark = (character: string) => combiningMark.test(character);
const asciiLetter = /^[A-Za-z]$/;
const isAsciiLetter = (character: string) => asciiLetter.test(character);

// Full-width forms of the printable ASCII range (！ to ～) sit at a fixed
// distance from it.
const FULL_WIDTH_FIRST = 0xff01;
const FULL_WIDTH_LAST = 0xff5e;
const FULL_WIDTH_OFFSET = 0xfee0;

// What a keyboard types for one character: itself when a key types it.
export function keyboardCharacters(character: string): string {
  const code = character.codePointAt(0)!;
  if (code >= FULL_WIDTH_FIRST && code <= FULL_WIDTH_LAST && [...character].length === 1) {
    return String.fromCodePoint(code - FULL_WIDTH_OFFSET);
  }
  return replacements.get(character) ?? character;
}

// The base letter of a Latin letter with a diacritic ("é" gives "e"), or
// undefined for any other character.
function baseLetterOf(letter: string): string | undefined {
  if (letter.charCodeAt(0) <= LAST_ASCII) return undefined;
  const listed = baseLetters.get(letter);
  if (listed) return listed;
  const [base, ...marks] = [...letter.normalize("NFD")];
  if (marks.length === 0 || !isAsciiLetter(base) || !marks.every(isCombiningMark)) return undefined;
  return base;
}

export interface KeyboardForm {
  // The sentence's own characters, by code point.
  sentence: readonly string[];
  // What the learner types, one code point a position.
  text: string;
  // `text` by code point.
  characters: readonly string[];
  // For each position of `text`, the position in the sentence's own
  // characters it comes from ("…" gives three positions of one character).
  sentencePositions: readonly number[];
  // For each position holding a letter with a diacritic, the base letter
  // that is accepted in its place.
  baseLetters: ReadonlyMap<number, string>;
}

const LAST_ASCII = 0x7f;

// The keyboard form of a sentence. A letter followed by combining marks is
// one position, its composed form when there is one, else the letter alone:
// the marks are not typed. It runs when a card opens; ASCII, the bulk of any
// sentence, takes the short way.
export function keyboardForm(sentence: string): KeyboardForm {
  const characters = [...sentence];
  const typed: string[] = [];
  const sentencePositions: number[] = [];
  const bases = new Map<number, string>();
  for (let i = 0; i < characters.length; i++) {
    let character = characters[i];
    const next = characters[i + 1];
    if (
      character.charCodeAt(0) <= LAST_ASCII &&
      (next === undefined || next.charCodeAt(0) <= LAST_ASCII)
    ) {
      typed.push(character);
      sentencePositions.push(i);
      continue;
    }
    let end = i + 1;
    while (end < characters.length && isCombiningMark(characters[end])) end++;
    if (end > i + 1) {
      const composed = characters.slice(i, end).join("").normalize("NFC");
      character = [...composed].length === 1 ? composed : character;
    }
    const base = baseLetterOf(character);
    if (base !== undefined) bases.set(typed.length, base);
    for (const key of keyboardCharacters(character)) {
      typed.push(key);
      sentencePositions.push(i);
    }
    i = end - 1;
  }
  return {
    sentence: characters,
    text: typed.join(""),
    characters: typed,
    sentencePositions,
    baseLetters: bases,
  };
}

// What typing `key` at `position` of the form puts there: the form's own
// character when the key types it (also a full-width key, or the base
// letter of a letter with a diacritic), else the key as a keyboard types it.
// A key may stand for several characters ("…" for "..."): they are typed in
// turn from `position` on.
export function typedCharacters(form: KeyboardForm, position: number, key: string): string[] {
  const wanted = form.characters;
  if (key === wanted[position]) return [key];
  return [...[...key].map(keyboardCharacters).join("")].map((character, offset) => {
    const at = position + offset;
    return character === wanted[at] || character === form.baseLetters.get(at)
      ? wanted[at]
      : character;
  });
}
