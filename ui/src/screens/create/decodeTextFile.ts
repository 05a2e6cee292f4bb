// Reads a text file's bytes as text: UTF-8 or UTF-16 with a byte-order mark,
// UTF-8 without one, else a legacy encoding. Of the Japanese encodings the one
// that reads without an error and gives the most kana wins (Japanese text
// always has kana; Windows-1252 text read as Shift_JIS gives mostly kanji);
// otherwise the bytes are Windows-1252, which reads any byte.
export function decodeTextFile(bytes: Uint8Array): string {
  const bom = byteOrderMark(bytes);
  if (bom) return new TextDecoder(bom).decode(bytes);
  const utf8 = tryDecode("utf-8", bytes);
  if (utf8 !== null) return utf8;
  let best: { text: string; kana: number } | null = null;
  for (const encoding of ["shift_jis", "euc-jp"]) {
    const text = tryDecode(encoding, bytes);
    if (text === null) continue;
    const kana = countKana(text);
    if (kana > 0 && (best === null || kana > best.kana)) best = { text, kana };
  }
  return best?.text ?? decodeWindows1252(bytes);
}

// Windows-1252's characters for the bytes 0x80 to 0x9f; the other bytes are
// the code points of the same number. (Some script engines read this
// encoding as ISO-8859-1, which has control characters there.)
const windows1252High =
  "\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f" +
  "\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178";

function decodeWindows1252(bytes: Uint8Array): string {
  let text = "";
  for (const byte of bytes) {
    text += byte >= 0x80 && byte <= 0x9f ? windows1252High[byte - 0x80] : String.fromCharCode(byte);
  }
  return text;
}

function byteOrderMark(bytes: Uint8Array): string | null {
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) return "utf-8";
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return "utf-16le";
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return "utf-16be";
  return null;
}

function tryDecode(encoding: string, bytes: Uint8Array): string | null {
  try {
    return new TextDecoder(encoding, { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

// Hiragana and katakana.
function countKana(text: string): number {
  let count = 0;
  for (const char of text) {
    const code = char.codePointAt(0)!;
    if (code >= 0x3041 && code <= 0x30ff) count += 1;
  }
  return count;
}
