// A library made from a recording and its subtitles against the real native
// half: the devhost's file dialog answers the recording, the English and the
// Japanese subtitles in turn; the preview shows the sentences with their
// times and translations, plays a sentence's span of the recording and warns
// of a cue past its end; the edited sentences become a ZIP library with its
// clips, which the list shows and a practice run plays. Skipped by a devhost
// that does not know the command that plays a span of a recording.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { promisify } from "node:util";
import { launchBrowser, screenshot } from "../support/browser.mjs";
import { startDevhost } from "../support/devhost.mjs";

const run = promisify(execFile);

const spoken = [
  { text: "The train leaves at seven.", translation: "電車は七時に出ます。" },
  { text: "Please buy two tickets.", translation: "切符を二枚買ってください。" },
  { text: "We will meet at the gate.", translation: "改札で会いましょう。" },
];
const gapMs = 800;

// The 16-bit samples and rate of a PCM WAV file.
function wavSamples(bytes) {
  let at = 12;
  let rate = 0;
  while (at + 8 <= bytes.length) {
    const id = bytes.toString("ascii", at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === "fmt ") rate = bytes.readUInt32LE(at + 12);
    if (id === "data") return { rate, data: bytes.subarray(at + 8, at + 8 + size) };
    at += 8 + size + (size % 2);
  }
  throw new Error("no data chunk");
}

function wavFile(data, rate) {
  const header = Buffer.alloc(44);
  header.write("RIFF", 0, "ascii");
  header.writeUInt32LE(36 + data.length, 4);
  header.write("WAVEfmt ", 8, "ascii");
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * 2, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write("data", 36, "ascii");
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}

const srtTime = (ms) => {
  const two = (n) => String(n).padStart(2, "0");
  const s = Math.floor(ms / 1000);
  return `${two(Math.floor(s / 3600))}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)},${String(ms % 1000).padStart(3, "0")}`;
};

// The recording: each sentence spoken by espeak-ng with silence between,
// encoded to MP3 by lame; the subtitles hold each sentence's span, and the
// English ones one more cue after the recording's end.
async function makeMaterial(dir) {
  const parts = [];
  let rate = 0;
  for (const [i, { text }] of spoken.entries()) {
    const file = path.join(dir, `part${i}.wav`);
    await run("espeak-ng", ["-v", "en-us", "-w", file, text]);
    const wav = wavSamples(await readFile(file));
    rate = wav.rate;
    parts.push(wav.data);
  }
  const silence = Buffer.alloc(Math.round((rate * gapMs) / 1000) * 2);
  const chunks = [silence];
  const spans = [];
  let atMs = gapMs;
  for (const data of parts) {
    const lengthMs = Math.round((data.length / 2 / rate) * 1000);
    spans.push({ startMs: atMs, endMs: atMs + lengthMs });
    chunks.push(data, silence);
    atMs += lengthMs + gapMs;
  }
  await writeFile(path.join(dir, "talk.wav"), wavFile(Buffer.concat(chunks), rate));
  await run("lame", [
    "--quiet",
    "-b",
    "96",
    path.join(dir, "talk.wav"),
    path.join(dir, "talk.mp3"),
  ]);

  const pastEnd = { startMs: atMs + 5000, endMs: atMs + 6000 };
  const english = [
    ...spans.map((span, i) => ({ ...span, text: spoken[i].text })),
    {
      ...pastEnd,
      text: "Nobody says this.",
    },
  ]
    .map((cue, i) => `${i + 1}\n${srtTime(cue.startMs)} --> ${srtTime(cue.endMs)}\n${cue.text}\n`)
    .join("\n");
  const japanese =
    "WEBVTT\n\n" +
    spans
      .map(
        (span, i) =>
          `${srtTime(span.startMs).replace(",", ".")} --> ${srtTime(span.endMs).replace(",", ".")}\n${spoken[i].translation}\n`,
      )
      .join("\n");
  await writeFile(path.join(dir, "talk.en.srt"), english);
  await writeFile(path.join(dir, "talk.ja.vtt"), japanese);
  return spans;
}

// "m:ss.d", as the preview shows times.
const shown = (ms) =>
  `${Math.floor(ms / 60_000)}:${String(Math.floor(ms / 1000) % 60).padStart(2, "0")}.${Math.floor(ms / 100) % 10}`;

let material;
let spans;
let devhost;
let browser;

before(async () => {
  material = await mkdtemp(path.join(tmpdir(), "quillora-e2e-media-"));
  spans = await makeMaterial(material);
  devhost = await startDevhost(
    ["talk.mp3", "talk.en.srt", "talk.ja.vtt"].flatMap((name) => [
      "--pick-file",
      path.join(material, name),
    ]),
  );
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await devhost?.stop();
  if (material) await rm(material, { recursive: true, force: true });
});

// Records the bridge calls of these commands the page makes, with their answers.
function recordCalls(page, commands) {
  const calls = [];
  page.on("response", async (response) => {
    const command = new URL(response.url()).pathname.replace(/^\/__bridge\//, "");
    if (!commands.includes(command)) return;
    calls.push({
      command,
      req: response.request().postDataJSON().req,
      status: response.status(),
    });
  });
  return calls;
}

describe("a library from a recording with subtitles", () => {
  it("is previewed, heard, edited, created with its progress, listed and practised", async (t) => {
    const probe = await devhost.call("play_media_span", {
      req: { media_path: path.join(material, "talk.mp3"), start_ms: 0, end_ms: 100 },
    });
    if (probe.status === 400 && probe.body === "Command play_media_span not found") {
      t.skip("the devhost has no play_media_span");
      return;
    }
    const page = await browser.newPage();
    const calls = recordCalls(page, ["play_media_span", "play", "library_creation_progress"]);
    await page.goto(new URL("/local_library", devhost.url).href);
    await page.getByRole("link", { name: "ライブラリを作る" }).click();
    await page.getByRole("tab", { name: "音声・動画と字幕から" }).click();
    const tab = page.getByRole("tabpanel", { name: "音声・動画と字幕から" });

    // The dialog answers the recording, then each subtitle file.
    await tab.getByRole("button", { name: "音声・動画を選ぶ" }).click();
    await tab.getByText(path.join(material, "talk.mp3")).waitFor();
    await tab.getByRole("button", { name: "英語の字幕を選ぶ" }).click();
    await tab.getByText(path.join(material, "talk.en.srt")).waitFor();
    await tab.getByRole("button", { name: "日本語の字幕（任意）を選ぶ" }).click();
    await tab.getByText(path.join(material, "talk.ja.vtt")).waitFor();
    assert.equal(await tab.getByRole("textbox", { name: "タイトル" }).inputValue(), "talk");

    const row = (n) => tab.getByRole("listitem", { name: `文 ${n}`, exact: true });
    await row(4).waitFor();
    for (const [i, { text, translation }] of spoken.entries()) {
      await row(i + 1)
        .getByText(text)
        .waitFor();
      await row(i + 1)
        .getByText(translation)
        .waitFor();
      await row(i + 1)
        .getByText(`${shown(spans[i].startMs)} – ${shown(spans[i].endMs)}`)
        .waitFor();
    }
    // The cue after the recording's end is named before anything is made.
    await tab.getByText(/1 個の文 \(4 番目\) は音声・動画の終わり \(.*\)より後に始まる/).waitFor();

    // A sentence's span of the recording is played.
    await row(2).getByRole("button", { name: "この部分を再生" }).click();
    await waitUntil(() => calls.some((call) => call.command === "play_media_span"));
    assert.deepEqual(
      calls.filter((call) => call.command === "play_media_span"),
      [
        {
          command: "play_media_span",
          req: {
            media_path: path.join(material, "talk.mp3"),
            start_ms: spans[1].startMs,
            end_ms: spans[1].endMs,
          },
          status: 200,
        },
      ],
    );
    assert.equal(await tab.getByText(/再生できませんでした/).count(), 0);

    await row(2).getByRole("button", { name: "編集" }).click();
    await row(2).getByRole("textbox", { name: "英文" }).fill("Please buy two tickets now.");
    await row(2).getByRole("button", { name: "編集を終える" }).click();
    await row(4).getByRole("button", { name: "削除" }).click();
    await tab.getByText("3 文").waitFor();
    await screenshot(page, "create-library-media-preview");

    // The creation's answer is held back until the page has shown the
    // native side's progress, which a library this short would otherwise
    // outrun.
    let progressShown;
    const shownOnPage = new Promise((resolve) => {
      progressShown = resolve;
    });
    await page.route("**/__bridge/create_library", async (route) => {
      const response = await route.fetch();
      await shownOnPage;
      await route.fulfill({ response });
    });
    await tab.getByRole("button", { name: "作成する" }).click();
    await tab.getByRole("progressbar", { name: "作成の進み具合" }).waitFor();
    await tab.getByText("3 / 3").waitFor();
    await tab.getByRole("button", { name: "キャンセル" }).waitFor();
    await screenshot(page, "create-library-media-progress");
    progressShown();

    await page.waitForURL(/\/local_library$/);
    const libraryPath = path.join(devhost.home, "quillora", "talk.quillora.zip");
    const card = page.locator(".MuiPaper-root", { hasText: libraryPath });
    await card.getByText("talk", { exact: true }).waitFor();
    const listed = await devhost.call("load_library_files", { req: {} });
    const written = listed.body.library_with_metas.find((meta) => meta.path === libraryPath);
    assert.deepEqual(
      written.library.sentence_infos.map(({ id, text, translation, audio_path }) => [
        id,
        text,
        translation,
        audio_path,
      ]),
      [
        ["s001", spoken[0].text, spoken[0].translation, "s001.mp3"],
        ["s002", "Please buy two tickets now.", spoken[1].translation, "s002.mp3"],
        ["s003", spoken[2].text, spoken[2].translation, "s003.mp3"],
      ],
    );
    assert.ok(
      calls.some((call) => call.command === "library_creation_progress" && call.status === 200),
    );

    // A run over it plays the first sentence's clip from the archive.
    await card.click();
    await page.getByRole("button", { name: "先頭から順にすべて (1)" }).click();
    await page.getByText("進捗 1/3").waitFor();
    await waitUntil(() => calls.some((call) => call.command === "play"));
    const played = calls.find((call) => call.command === "play");
    assert.equal(played.status, 200);
    assert.equal(played.req.library_path, libraryPath);
    assert.equal(played.req.sentence_id, "s001");
    await page.keyboard.type(spoken[0].text);
    await page.getByText(spoken[0].translation).waitFor();
    await page.close();
  });
});

async function waitUntil(condition, timeoutMs = 10_000) {
  const deadline = Date.now() + timeoutMs;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error("timed out");
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
