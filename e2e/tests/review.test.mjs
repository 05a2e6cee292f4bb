// Review from typing against the real native half: study records inserted
// with earlier dates make sentences due; the library card, the start panel's
// fifth choice and its run, and the statistics screen's review count,
// calendar and streak follow from them. A page started again with the cards
// it kept reads only the records added since, unless one of them comes
// before its sentence's last review, and counts what a page with nothing kept
// counts.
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

// The study records a page reads for the review schedule: for each read of
// an id range, the id after which it reads; 0 for a read of every record
// (in log order, a part at a time: counted at its first part).
function recordReads(page) {
  const reads = [];
  page.on("request", (request) => {
    if (!new URL(request.url()).pathname.endsWith("/__bridge/fetch_rows_by_query")) return;
    const { sql } = request.postDataJSON().req;
    const range = sql.match(/id > '(\d+)' and id <= '(\d+)'/);
    if (range) reads.push(Number(range[1]));
    if (/or id > '0'\)/.test(sql)) reads.push(0);
  });
  return reads;
}

// The statistics screen's count of due sentences once it has stopped
// counting up.
async function dueOnStatistics(page) {
  const number = page.locator(".MuiPaper-root", { hasText: "今日の復習" }).last().locator("h1");
  await number.waitFor();
  let shown = await number.textContent();
  for (;;) {
    await new Promise((resolve) => setTimeout(resolve, 400));
    const now = await number.textContent();
    if (now === shown) return Number(now);
    shown = now;
  }
}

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

  it("counts from the cards a page kept and the records added since what a fresh page counts", async () => {
    const page = await session.browser.newPage();
    const reads = recordReads(page);
    // The pages of the tests share their storage: the cards the statistics
    // screen kept after the run answer alone.
    await page.goto(new URL("/stats", session.devhost.url).href);
    assert.equal(await dueOnStatistics(page), 9);
    assert.deepEqual(reads.splice(0), []);
    await page.waitForFunction(() =>
      localStorage.getItem("quillora.review.cards")?.includes('"lastId":14'),
    );

    // r13, never studied, failed two days ago: due, from the record added alone.
    await record("r13", { daysAgo: 2, hintCount: 20, durationMs: 30_000 });
    await page.reload();
    assert.equal(await dueOnStatistics(page), 10);
    assert.deepEqual(reads.splice(0), [14]);
    await page.waitForFunction(() =>
      localStorage.getItem("quillora.review.cards")?.includes('"lastId":15'),
    );

    // r12, typed cleanly yesterday, gets a failed record from four days ago:
    // fed after its card's last review it would be due now, fed in time order
    // it is not. Every record is read again.
    await record("r12", { daysAgo: 4, hintCount: 20, durationMs: 30_000 });
    await page.reload();
    assert.equal(await dueOnStatistics(page), 10);
    assert.deepEqual(reads.splice(0), [15, 0]);

    // The same page with nothing kept reads every record and counts the same.
    await page.evaluate(() => localStorage.removeItem("quillora.review.cards"));
    await page.reload();
    assert.equal(await dueOnStatistics(page), 10);
    assert.deepEqual(reads.splice(0), [0]);
  });
});
