import { describe, expect, it, vi } from "vitest";
import type { LibraryWithMeta, SentenceInfo } from "../../client/types";
import { fakeClient } from "../../test/fakes";
import { playSentenceWith } from "./useSentencePlayer";

const library = (filetype: string): LibraryWithMeta =>
  ({
    path: "/home/learner/quillora/demo.quillora.zip",
    relativePath: "demo.quillora.zip",
    filetype,
    library: { title: "Demo", description: "", sentenceInfos: [] },
  }) as LibraryWithMeta;

const sentence = (fields: Partial<SentenceInfo>): SentenceInfo => ({
  text: "Hello.",
  translation: "こんにちは。",
  ...fields,
});

const speaks = { speak: { text: "Hello." } };
const plays = {
  play: { libraryPath: "/home/learner/quillora/demo.quillora.zip", sentenceId: "s1" },
};

describe("playSentenceWith", () => {
  it.each([
    ["a YAML sentence", "file", sentence({ id: "s1", audioPath: "s1.mp3" }), speaks],
    ["a YAML sentence without an id", "file", sentence({}), speaks],
    [
      "a ZIP sentence marked as without a recording",
      "zip",
      sentence({ id: "s1", audioPath: "" }),
      speaks,
    ],
    ["a ZIP sentence with a recording", "zip", sentence({ id: "s1", audioPath: "s1.mp3" }), plays],
    ["a ZIP sentence without audioPath", "zip", sentence({ id: "s1" }), plays],
    ["a ZIP sentence with a null audioPath", "zip", sentence({ id: "s1", audioPath: null }), plays],
  ])("%s", async (_name, filetype, info, expected) => {
    const calls: Record<string, unknown> = {};
    const client = fakeClient({
      speak: vi.fn((args) => ((calls.speak = args), Promise.resolve(null))),
      play: vi.fn((args) => ((calls.play = args), Promise.resolve(null))),
    });
    await expect(playSentenceWith(client, library(filetype), info)).resolves.toEqual(
      "play" in expected ? {} : null,
    );
    expect(calls).toEqual(expected);
  });

  it.each([
    [
      "a ZIP sentence without an id",
      "zip",
      sentence({ audioPath: "x.mp3" }),
      "sentenceInfo.id is undefined",
    ],
    [
      "a ZIP sentence with a null id",
      "zip",
      sentence({ id: null }),
      "sentenceInfo.id is undefined",
    ],
    ["an unknown file type", "tar", sentence({ id: "s1" }), "unknown filetype"],
  ])("refuses %s without a call", async (_name, filetype, info, message) => {
    await expect(playSentenceWith(fakeClient(), library(filetype), info)).rejects.toThrow(message);
  });

  it.each([
    ["a recording", sentence({ id: "s1" }), { play: { ...plays.play, playbackRate: 0.7 } }],
    [
      "speech",
      sentence({ id: "s1", audioPath: "" }),
      { speak: { text: "Hello.", playbackRate: 0.7 } },
    ],
  ])("asks for %s at a slower speed", async (_name, info, expected) => {
    const calls: Record<string, unknown> = {};
    const client = fakeClient({
      speak: vi.fn((args) => ((calls.speak = args), Promise.resolve(null))),
      play: vi.fn((args) => ((calls.play = args), Promise.resolve(null))),
    });
    await playSentenceWith(client, library("zip"), info, 0.7);
    expect(calls).toEqual(expected);
  });

  const words = "I went to the station, and then I took the train.";
  it.each([
    [
      "a recording with pauses between phrases, repeated",
      sentence({ id: "s1" }),
      { phrasePauses: true, repeatCount: 2 },
      { play: { ...plays.play, phrasePauses: true, repeatCount: 2 } },
    ],
    [
      "speech with pauses between phrases",
      sentence({ id: "s1", audioPath: "" }),
      { phrasePauses: true },
      { speak: { text: "Hello.", phrasePauses: true } },
    ],
    [
      "a phrase of a recording, as its share of the sentence",
      sentence({ id: "s1", text: words }),
      { phrase: { from: 23, to: words.length } },
      { play: { ...plays.play, span: { fromRatio: 23 / words.length, toRatio: 1 } } },
    ],
    [
      "a phrase of speech, as its text",
      sentence({ id: "s1", audioPath: "", text: words }),
      { phrase: { from: 10, to: 22 }, phrasePauses: true },
      { speak: { text: "the station,", phrasePauses: true } },
    ],
  ])("asks for %s", async (_name, info, extras, expected) => {
    const calls: Record<string, unknown> = {};
    const client = fakeClient({
      speak: vi.fn((args) => ((calls.speak = args), Promise.resolve(null))),
      play: vi.fn((args) => ((calls.play = args), Promise.resolve(null))),
    });
    await playSentenceWith(client, library("zip"), info, 1, extras);
    expect(calls).toEqual(expected);
  });

  it("passes a failed call on", async () => {
    const failure = { name: "Generic", message: "no such entry" };
    const client = fakeClient({ play: () => Promise.reject(failure) });
    await expect(playSentenceWith(client, library("zip"), sentence({ id: "s1" }))).rejects.toBe(
      failure,
    );
  });
});
