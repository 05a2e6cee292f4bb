// Review from typing against the real native half: study records inserted
// with earlier dates make sentences due; the library card, the start panel's
// fifth choice and its run, and the statistics screen's review count,
// calendar and streak follow from them.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { before, describe, it } from "node:test";
import { screenshot } from "../support/browser.mjs";
import { devhostSession } from "../support/session.mjs";

const session = devhostSession();
const fileName = "review.quillora.yaml";
const text = (n) => `Review sentence number ${n}.`;
const libraryYaml = [
  "title: Review",
  "description: Thirteen sentences, eleven of them due",
  "sentence_infos:",
  ...Array.from({ length: 13 }, (_, i) => [
    `  - id: r${i + 1}`,
    `    text: ${text(i + 1)}`,
    `    translation: 復習${i + 1}`,
  ]).flat(),
  "",
].join("\n");

const day = 24 * 60 * 60 * 1000;

async function record(sentenceId, { daysAgo, hintCount, durationMs }) {
  const answer = await session.devhost.call("insert_study_log", {
    req: {
      file_path: path.join(session.devhost.home, "quillora", fileName),
      sentence_id: sentenceId,
      audio_count: 0,
      hint_count: hintCount,
      duration_ms: durationMs,
      created_at: Date.now() - daysAgo * day,
    },
  });
  assert.equal(answer.status, 200, JSON.stringify(answer.body));
}

describe("review", () => {
  before(async () => {
    const directory = path.join(session.devhost.home, "quillora");
    await mkdir(directory);
    await writeFile(path.join(directory, fileName), libraryYaml);
    // r1 to r11 mostly revealed by hints, r_n n days ago: all due, r11 the
    // most overdue. r12 typed cleanly and briskly yesterday: not due yet. r13
    // never studied.
    for (let n = 1; n <= 11; n++) {
      await record(`r${n}`, { daysAgo: n, hintCount: 20, durationMs: 30_000 });
    }
    await record("r12", { daysAgo: 1, hintCount: 0, durationMs: 2_000 });
  });

  it("counts the due sentences on the card and runs the most overdue ten from key 5", async () => {
    const page = await session.browser.newPage();
    const spoken = [];
    page.on("request", (request) => {
      if (new URL(request.url()).pathname.endsWith("/__bridge/speak")) {
        spoken.push(request.postDataJSON().req.text);
      }
    });
    await page.goto(new URL("/local_library", session.devhost.url).href);
    await page.getByText("復習: 11").waitFor();

    await page.getByText("Review", { exact: true }).click();
    await page.getByRole("button", { name: "復習 10 回 (5)" }).waitFor();
    await screenshot(page, "review-start-panel");
    await page.keyboard.press("5");

    await page.getByText("進捗 1/10").waitFor();
    await page.keyboard.type(text(11));
    await page.keyboard.press("Enter");
    await page.getByText("進捗 2/10").waitFor();
    await page.keyboard.type(text(10));
    await page.keyboard.press("Enter");
    await page.getByText("進捗 3/10").waitFor();
    assert.deepEqual([...new Set(spoken)].slice(0, 3), [text(11), text(10), text(9)]);
    await page.getByRole("button", { name: "やめる" }).click();
    await page.getByText("おつかれさまでした！").waitFor();
  });

  it("shows today's reviews, the calendar and the streak on the statistics screen", async () => {
    const page = await session.browser.newPage();
    await page.goto(new URL("/stats", session.devhost.url).href);

    // r11 and r10 were just typed cleanly: nine of the eleven remain due.
    const due = page.locator(".MuiPaper-root", { hasText: "今日の復習" });
    await due.locator("h1", { hasText: /^9$/ }).waitFor();
    // Study today and on each of the eleven days before.
    await page.getByText("連続 12 日").waitFor();
    const blocks = page.locator("rect[data-date]");
    await blocks.first().waitFor();
    const levels = await blocks.evaluateAll((rects) =>
      rects.map((rect) => Number(rect.getAttribute("data-level"))),
    );
    assert.equal(levels.length, 53 * 7);
    assert.equal(levels.filter((level) => level > 0).length, 12);
    assert.ok(levels.at(-1) > 0);
    await screenshot(page, "review-statistics");
  });
});
