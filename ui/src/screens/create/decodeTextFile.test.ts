import { describe, expect, it } from "vitest";
import { decodeTextFile } from "./decodeTextFile";
import { formatMediaTime } from "./mediaTime";
import { titleFromPath } from "./titleFromPath";

const bytes = (...values: number[]) => new Uint8Array(values);
const ascii = (text: string) => [...text].map((c) => c.charCodeAt(0));

describe("decodeTextFile", () => {
  it.each([
    ["UTF-8 without a mark", bytes(...ascii("Hi "), 0xe3, 0x81, 0x82), "Hi あ"],
    ["UTF-8 with a mark", bytes(0xef, 0xbb, 0xbf, ...ascii("Hi")), "Hi"],
    ["UTF-16LE with a mark", bytes(0xff, 0xfe, 0x48, 0, 0x42, 0x30), "Hあ"],
    ["UTF-16BE with a mark", bytes(0xfe, 0xff, 0, 0x48, 0x30, 0x42), "Hあ"],
    ["Shift_JIS", bytes(...ascii("Yes\t"), 0x82, 0xcd, 0x82, 0xa2), "Yes\tはい"],
    ["EUC-JP", bytes(...ascii("Yes\t"), 0xa4, 0xcf, 0xa4, 0xa4), "Yes\tはい"],
    // Curly quotes that Shift_JIS would read as kanji, without any kana.
    ["Windows-1252", bytes(0x93, ...ascii("Hi"), 0x94, 0x20, 0xe9), "“Hi” é"],
  ])("reads %s", (_n, input, text) => {
    expect(decodeTextFile(input)).toBe(text);
  });
});

describe("preview texts", () => {
  it.each([
    [0, "0:00.0"],
    [1250, "0:01.2"],
    [65_050, "1:05.0"],
    [3_723_400, "1:02:03.4"],
  ])("%i ms in the media shows as %s", (ms, text) => {
    expect(formatMediaTime(ms)).toBe(text);
  });

  it.each([
    ["/home/u/Videos/talk.en.mp4", "talk.en"],
    ["lesson one.txt", "lesson one"],
    ["C:\\media\\clip.mkv", "clip"],
    ["/x/.hidden", ".hidden"],
  ])("%s suggests the title %s", (path, title) => {
    expect(titleFromPath(path)).toBe(title);
  });
});
