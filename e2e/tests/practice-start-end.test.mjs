// The start panel and the end screen against the real native half: the
// choices and the progress chart drawn from a seeded study log, a run of the
// weak sentences, the achievement ring and the end screen's keys.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { launchBrowser, screenshot } from "../support/browser.mjs";
import { startDevhost } from "../support/devhost.mjs";

const fileName = "phrases.quillora.yaml";
const sentenceCount = 12;
const libraryYaml = [
  "title: Short phrases",
  "description: Twelve short phrases for the start panel",
  "sentence_infos:",
  ...Array.from({ length: sentenceCount }, (_, i) => [
    `  - id: p${i + 1}`,
    `    text: Phrase ${i + 1}.`,
    `    translation: フレーズ${i + 1}`,
  ]).flat(),
  "",
].join("\n");

let devhost;
let browser;
let libraryPath;

async function record(sentenceId, { hintCount = 0, audioCount = 0, createdAt = Date.now() } = {}) {
  const answer = await devhost.call("insert_study_log", {
    req: {
      file_path: libraryPath,
      sentence_id: sentenceId,
      audio_count: audioCount,
      hint_count: hintCount,
      duration_ms: 3000,
      created_at: createdAt,
    },
  });
  assert.equal(answer.status, 200, JSON.stringify(answer.body));
}

async function recordCount() {
  const sql = `select count(*) as n from study_logs where file_path = '${fileName}'`;
  const answer = await devhost.call("fetch_rows_by_query", { req: { sql } });
  return answer.body[0].n;
}

before(async () => {
  devhost = await startDevhost();
  const directory = path.join(devhost.home, "quillora");
  await mkdir(directory);
  libraryPath = path.join(directory, fileName);
  await writeFile(libraryPath, libraryYaml);
  // p1 done without help two days ago, p2 with a hint today.
  await record("p1", { createdAt: Date.now() - 2 * 24 * 60 * 60 * 1000 });
  await record("p2", { hintCount: 1 });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await devhost?.stop();
});

describe("practice start panel and end screen", () => {
  it("offers the choices for the study log, charts it, and sums up a run of the weak sentences", async () => {
    const page = await browser.newPage();
    await page.goto(new URL("/local_library", devhost.url).href);
    await page.getByText("Short phrases").click();

    await page.getByRole("button", { name: "ランダムに 10 回 (4)" }).waitFor();
    const choices = await page.getByRole("button").allTextContents();
    assert.deepEqual(choices.slice(-5), [
      "先頭から順にすべて (1)",
      "未学習の文章から 10 回 (2)",
      "苦手なものから 1 回 (3)",
      "ランダムに 10 回 (4)",
      "ライブラリ一覧画面に戻る",
    ]);
    // The chart package arrives as its own chunk; once drawn, today's bar has
    // a green part (p1) and an orange part (p2).
    await page.getByText("進捗", { exact: true }).waitFor();
    await page.locator(".MuiBarChart-element").first().waitFor();
    const fills = await page
      .locator(".MuiBarChart-element")
      .evaluateAll((bars) => bars.map((bar) => bar.getAttribute("fill")));
    assert.ok(fills.includes("green") && fills.includes("orange"), fills.join());
    await screenshot(page, "practice-start-panel");

    await page.keyboard.press("3");
    await page.getByText("進捗 1/1").waitFor();
    await page.keyboard.type("Phrase 2.");
    await page.getByText("フレーズ2").waitFor();
    // The end screen reads the achievement when shown; let the record land first.
    for (let i = 0; i < 50 && (await recordCount()) < 3; i++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    await page.keyboard.press("Enter");

    await page.getByText("おつかれさまでした！").waitFor();
    // p1 and p2 are now done without help: 2 of 12 sentences.
    await page.locator("svg text", { hasText: /^16$/ }).waitFor();
    await page.waitForTimeout(800); // let the count-ups finish for the picture
    await screenshot(page, "practice-end-screen");

    await page.keyboard.press("Shift+S");
    assert.equal(new URL(page.url()).pathname, "/dictation");
    await page.getByText("おつかれさまでした！").waitFor();

    await page.keyboard.press("Enter");
    // The figures cached from the first showing stay until the refetch lands.
    await page.getByRole("button", { name: "先頭から順にすべて (1)" }).waitFor();
    await page.getByRole("button", { name: /^苦手なものから/ }).waitFor({ state: "detached" });
    await page.keyboard.press("3");
    await page.keyboard.press("1");
    await page.getByText("進捗 1/12").waitFor();
    await page.getByRole("button", { name: "やめる" }).click();
    await page.getByText("おつかれさまでした！").waitFor();
    await page.keyboard.press("s");
    await page.waitForURL((url) => url.pathname === "/stats");

    assert.deepEqual(
      page.consoleMessages.filter((message) => message.startsWith("pageerror")),
      [],
    );
    await page.close();
  });
});
