// Whole practice runs against the real native half: from the library list
// through the start panel and the dictation to the end screen and back, with
// the study records read back from the database and the sounds asked for
// read from the page's bridge calls.
import assert from "node:assert/strict";
import { copyFile, mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { launchBrowser, screenshot } from "../support/browser.mjs";
import { startDevhost } from "../support/devhost.mjs";

const fixtures = path.resolve(import.meta.dirname, "..", "..", "tests", "fixtures", "libraries");

// A name with spaces and non-ASCII characters, which must survive the page
// address on the way to the practice.
const yamlName = "日本語 lib.quillora.yaml";
const yamlLibrary = `title: Greetings
description: Three short sentences
sentence_infos:
  - id: g1
    text: Hi there, you.
    translation: やあ、こんにちは。
  - id: g2
    text: Good night.
    translation: おやすみなさい。
  - text: See you.
    translation: またね。
`;

let devhost;
let browser;
let library;

before(async () => {
  devhost = await startDevhost();
  library = path.join(devhost.home, "quillora");
  await mkdir(library);
  await writeFile(path.join(library, yamlName), yamlLibrary);
  await copyFile(
    path.join(fixtures, "zip", "stored.quillora.zip"),
    path.join(library, "clips.quillora.zip"),
  );
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await devhost?.stop();
});

// A page on the library list that records the sounds it asks the native
// half for, in order.
async function openLibraryList() {
  const page = await browser.newPage();
  const sounds = [];
  page.on("request", (request) => {
    const match = /\/__bridge\/(speak|play)$/.exec(new URL(request.url()).pathname);
    if (match) sounds.push({ [match[1]]: request.postDataJSON().req });
  });
  await page.goto(new URL("/local_library", devhost.url).href);
  return { page, sounds };
}

async function studyRecords(fileName) {
  const sql = `select sentence_id, hint_count, audio_count, duration_ms, created_at
    from study_logs where file_path = '${fileName}' order by id`;
  const answer = await devhost.call("fetch_rows_by_query", { req: { sql } });
  assert.equal(answer.status, 200, JSON.stringify(answer.body));
  return answer.body;
}

// The study record is sent without waiting, so it may land a little after
// the screen has moved on.
async function waitForRecords(fileName, count) {
  for (let i = 0; i < 50; i++) {
    const rows = await studyRecords(fileName);
    if (rows.length >= count) return rows;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return studyRecords(fileName);
}

const guidance = {
  normal: "よく聞き取って、入力してみましょう",
  done: "よくできました！エンターキーを押して次の文章に進みましょう",
  wrong: "バックスペースキーを押して、入力した文字を削除してください",
};

describe("practice run", () => {
  it("runs a YAML library: mistakes, a hint, a replay, quitting, the end screen and back", async () => {
    const { page, sounds } = await openLibraryList();
    await page.getByText("学習済み: 0%").first().waitFor();
    await screenshot(page, "practice-library-list");
    await page.getByText("Greetings").click();
    await page.waitForURL((url) => url.searchParams.get("path") === path.join(library, yamlName));
    await page.getByRole("button", { name: "先頭から順にすべて (1)" }).waitFor();
    assert.equal(await page.getByRole("button", { name: /^苦手なものから/ }).count(), 0);
    await page.keyboard.press("1");

    await page.getByText(guidance.normal).waitFor();
    await page.keyboard.type("Hi");
    await page.keyboard.press("x");
    await page.getByText(guidance.wrong).waitFor();
    await screenshot(page, "practice-dictation-mid-sentence");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Control+d");
    await page.keyboard.press("Control+s");
    await page.keyboard.type("there, yo");
    await page.keyboard.press("X");
    await page.getByText(guidance.wrong).waitFor();
    await page.keyboard.press("Backspace");
    await page.keyboard.type("u.");
    await page.getByText(guidance.done).waitFor();
    await page.getByText("やあ、こんにちは。").waitFor();

    await page.keyboard.press("Enter");
    await page.getByText("進捗 2/3").waitFor();
    await page.keyboard.type("Good night.");
    await page.getByText(guidance.done).waitFor();
    await page.keyboard.press("Enter");
    await page.getByText("進捗 3/3").waitFor();
    await page.keyboard.type("See");
    await page.getByRole("button", { name: "やめる" }).click();

    await page.getByText("おつかれさまでした！").waitFor();
    await page.getByText("今回学習した文章数").waitFor();
    await screenshot(page, "practice-end");
    const rows = await waitForRecords(yamlName, 2);
    assert.deepEqual(
      rows.map((row) => [row.sentence_id, row.hint_count, row.audio_count]),
      [
        ["g1", 1, 1],
        ["g2", 0, 0],
      ],
    );
    // A sentence typed within the stopwatch's first 100 ms sample is stored
    // with 0 ms, so only a negative or missing duration is wrong.
    assert.ok(rows.every((row) => Number.isInteger(row.duration_ms) && row.duration_ms >= 0));
    assert.ok(rows.every((row) => row.created_at > 1.7e12));

    await page.keyboard.press("Enter");
    await page.getByRole("button", { name: "苦手なものから 1 回 (3)" }).waitFor();
    await page.getByRole("button", { name: "未学習の文章から 1 回 (2)" }).waitFor();
    await page.getByRole("button", { name: "先頭から順にすべて (1)" }).click();
    await page.getByText("進捗 1/3").waitFor();
    await page.getByRole("button", { name: "やめる" }).click();
    await page.getByText("おつかれさまでした！").waitFor();
    await page.keyboard.press("s");
    await page.waitForURL((url) => url.pathname === "/stats");

    const spoken = (text) => ({ speak: { text } });
    assert.deepEqual(sounds, [
      spoken("Hi there, you."), // the start
      spoken("Hi there, you."), // Ctrl+s
      spoken("Hi there, you."), // completion
      spoken("Good night."),
      spoken("Good night."),
      spoken("See you."),
      spoken("Hi there, you."), // the second run
    ]);
    assert.match(devhost.stderr(), /fake speech: voice [^:]+: Good night\./);
    await page.close();
  });

  it("runs a ZIP library: recordings played from the archive, a sentence without one spoken", async () => {
    const { page, sounds } = await openLibraryList();
    await page.getByText("Fixture library").click();
    await page.getByRole("button", { name: "先頭から順にすべて (1)" }).click();
    // Enter after a click on the hint button is not a second hint.
    await page.getByRole("button", { name: "ヒント(Ctrl+d)" }).click();
    await page.keyboard.press("Enter");
    await page.keyboard.type("he clip of this sentence is in the archive.");
    await page.getByText("この文の音声はアーカイブにあります。").waitFor();
    await page.keyboard.press("Enter");
    await page.getByText("進捗 2/2").waitFor();
    await page.keyboard.type("This one has no clip.");
    await page.getByText(guidance.done).waitFor();
    await page.keyboard.press("Enter");
    await page.getByText("おつかれさまでした！").waitFor();

    const rows = await waitForRecords("clips.quillora.zip", 2);
    assert.deepEqual(
      rows.map((row) => [row.sentence_id, row.hint_count, row.audio_count]),
      [
        ["s001", 1, 0],
        ["s002", 0, 0],
      ],
    );
    const played = {
      play: { library_path: path.join(library, "clips.quillora.zip"), sentence_id: "s001" },
    };
    const spoken = { speak: { text: "This one has no clip." } };
    assert.deepEqual(sounds, [played, played, spoken, spoken]);
    await page.close();
  });
});
