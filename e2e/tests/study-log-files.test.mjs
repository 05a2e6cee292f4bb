// The study log moving between two computers: one devhost writes its log to
// a backup file with "書き出す", a second one with a fresh home merges it with
// "取り込む" and its statistics show the same totals; "CSVで書き出す" writes
// the same records as CSV.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, existsSync, readdirSync } from "node:fs";
import { rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { launchBrowser, screenshot } from "../support/browser.mjs";
import { startDevhost } from "../support/devhost.mjs";

const outDir = mkdtempSync(path.join(tmpdir(), "quillora-e2e-export-"));
const backupFile = path.join(outDir, "mine.quillora-backup");
const csvFile = path.join(outDir, "mine.csv");
const minute = 60_000;

let source;
let fresh;
let csvHost;
let browser;

before(async () => {
  source = await startDevhost(["--pick-save", backupFile]);
  fresh = await startDevhost(["--pick-file", backupFile]);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await Promise.all([source?.stop(), fresh?.stop(), csvHost?.stop()]);
  await rm(outDir, { recursive: true, force: true });
});

async function insertRecord(host, { sentenceId, daysAgo, durationMs, mistakes = [] }) {
  const now = new Date();
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() - daysAgo, 12);
  const answer = await host.call("insert_study_log", {
    req: {
      file_path: path.join(host.home, "quillora", "a.quillora.yaml"),
      sentence_id: sentenceId,
      audio_count: 1,
      hint_count: 0,
      duration_ms: durationMs,
      created_at: day.getTime(),
      mistakes,
    },
  });
  assert.ok(answer.ok, JSON.stringify(answer.body));
}

async function openSettings(host) {
  const page = await browser.newPage();
  await page.goto(new URL("/config", host.url).href);
  await page.getByText("学習記録", { exact: true }).waitFor();
  return page;
}

async function statusAfterClicking(page, button) {
  await page.getByRole("button", { name: button, exact: true }).click();
  const status = page.getByRole("status");
  await status.waitFor();
  return status.textContent();
}

// The three totals of the statistics screen, once they have stopped counting up.
async function totals(host) {
  const page = await browser.newPage();
  await page.goto(new URL("/stats", host.url).href);
  await page.getByText("直近の学習数").waitFor();
  const out = {};
  for (const caption of ["学習した回数", "学習した日数", "学習した時間(分)"]) {
    const value = page.locator(".MuiPaper-root", { hasText: caption }).locator("h1").first();
    // Counted up with an animation: read once the text has held for a second.
    let text = await value.textContent();
    for (let i = 0, steady = 0; i < 100 && steady < 10; i++) {
      await page.waitForTimeout(100);
      const again = await value.textContent();
      steady = again === text && text !== "0" ? steady + 1 : 0;
      text = again;
    }
    out[caption] = text;
  }
  await page.close();
  return out;
}

describe("study log files", () => {
  it("exports a backup, imports it into a fresh home, and shows the same totals", async () => {
    await insertRecord(source, { sentenceId: "s1", daysAgo: 0, durationMs: 2 * minute });
    await insertRecord(source, {
      sentenceId: "s2",
      daysAgo: 0,
      durationMs: minute,
      mistakes: [{ position: 0, expected: "a", typed: "b" }],
    });
    await insertRecord(source, { sentenceId: "s1", daysAgo: 3, durationMs: 3 * minute });
    const saved = await source.call("save_preferences", {
      req: { preferences: { playback_rate: 0.8, daily_goal: 33 } },
    });
    assert.ok(saved.ok);

    const exporting = await openSettings(source);
    assert.match(await statusAfterClicking(exporting, "書き出す"), /3件の記録を書き出しました/);
    assert.ok(existsSync(backupFile));
    assert.deepEqual(readdirSync(outDir), ["mine.quillora-backup"]);
    await screenshot(exporting, "study-log-exported");
    await exporting.close();

    const importing = await openSettings(fresh);
    assert.equal(
      await statusAfterClicking(importing, "取り込む"),
      "3件の記録を取り込みました（0件はすでにありました）",
    );
    // The file's preferences are offered, not applied.
    await importing.getByRole("button", { name: "ファイルの設定を使う" }).waitFor();
    const stored = await fresh.call("load_preferences", { req: {} });
    assert.equal(stored.body.preferences.dailyGoal, 20);
    await screenshot(importing, "study-log-imported");

    assert.equal(
      await statusAfterClicking(importing, "取り込む"),
      "0件の記録を取り込みました（3件はすでにありました）",
    );
    await importing.close();

    const expected = await totals(source);
    assert.deepEqual(expected, { 学習した回数: "3", 学習した日数: "2", "学習した時間(分)": "6" });
    assert.deepEqual(await totals(fresh), expected);
  });

  it("writes the records as CSV with a byte-order mark and a header", async () => {
    csvHost = await startDevhost(["--pick-save", csvFile]);
    await insertRecord(csvHost, {
      sentenceId: 'quote "this", please',
      daysAgo: 0,
      durationMs: 1500,
    });
    await insertRecord(csvHost, { sentenceId: "s2", daysAgo: 1, durationMs: 2000 });
    const page = await openSettings(csvHost);
    assert.match(await statusAfterClicking(page, "CSVで書き出す"), /2件の記録を書き出しました/);
    await page.close();

    const text = readFileSync(csvFile, "utf8");
    assert.ok(text.startsWith("\uFEFFcreated_at,library,sentence_id,text,translation,"), text);
    const lines = text.slice(1).split("\r\n");
    assert.equal(lines.length, 4, text); // header, two records, and the empty rest after the last CRLF
    assert.equal(lines[3], "");
    assert.match(
      lines[1],
      /^\d{4}-\d{2}-\d{2}T\d{2}:00:00[+-]\d{2}:\d{2},a\.quillora\.yaml,s2,,,0,1,0,2,1$/,
    );
    assert.match(lines[2], /,"quote ""this"", please",,,0,1,0,1\.5,1$/);
  });
});
