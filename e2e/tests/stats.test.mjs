// The statistics screen against the real study log: an empty log, then
// records of today and earlier days inserted through the bridge.
import assert from "node:assert/strict";
import path from "node:path";
import { describe, it } from "node:test";
import { screenshot } from "../support/browser.mjs";
import { devhostSession } from "../support/session.mjs";

const session = devhostSession();

const minute = 60_000;

// A moment `daysAgo` local days back that lies on the same calendar day both
// in local time (which names the chart's days and the totals' days) and at
// +09:00 (which the daily query counts in): the later of the two midnights.
function onDay(daysAgo) {
  const now = new Date();
  const local = new Date(now.getFullYear(), now.getMonth(), now.getDate() - daysAgo);
  const tokyo = Date.UTC(local.getFullYear(), local.getMonth(), local.getDate()) - 9 * 60 * minute;
  return Math.max(local.getTime(), tokyo) + minute;
}

async function insertRecord({ daysAgo, hintCount = 0, durationMs, mistakes = [] }) {
  const answer = await session.devhost.call("insert_study_log", {
    req: {
      file_path: path.join(session.devhost.home, "quillora", "a.quillora.yaml"),
      sentence_id: `s${daysAgo}-${hintCount}-${durationMs}`,
      audio_count: 0,
      hint_count: hintCount,
      duration_ms: durationMs,
      created_at: onDay(daysAgo),
      mistakes,
    },
  });
  assert.ok(answer.ok, JSON.stringify(answer.body));
}

// Each chart's day labels, value labels and bars (colour and height), left
// to right.
function readCharts(page) {
  return page.locator("svg:has(.MuiBarChart-element)").evaluateAll((charts) =>
    charts.map((chart) => ({
      labels: [...chart.querySelectorAll(".MuiChartsAxis-directionX .MuiChartsAxis-tickLabel")].map(
        (label) => label.textContent,
      ),
      values: [...chart.querySelectorAll(".MuiChartsAxis-directionY .MuiChartsAxis-tickLabel")].map(
        (label) => label.textContent,
      ),
      bars: [...chart.querySelectorAll(".MuiBarChart-element")].map((bar) => ({
        color: bar.getAttribute("fill"),
        height: Number(bar.getAttribute("height")),
      })),
    })),
  );
}

// The three totals once they have counted up to `expected`.
async function waitForTotals(page, expected) {
  for (const [caption, value] of Object.entries(expected)) {
    const card = page.locator(".MuiPaper-root", { hasText: caption });
    await card.locator("h1", { hasText: new RegExp(`^${value}$`) }).waitFor();
  }
}

// The days on which the bars of a colour are drawn, oldest first: "#" drawn, "." not.
const drawn = (bars, color) =>
  bars
    .filter((bar) => bar.color === color)
    .map((bar) => (bar.height > 0 ? "#" : "."))
    .join("");

describe("statistics", () => {
  it("shows seven empty days and three zeros for an empty log", async () => {
    const page = await session.browser.newPage();
    await page.goto(new URL("/stats", session.devhost.url).href);
    await page.getByText("直近の学習数").waitFor();
    await waitForTotals(page, { 学習した回数: 0, 学習した日数: 0, "学習した時間(分)": 0 });

    const [count, minutes] = await readCharts(page);
    assert.equal(count.labels.length, 7);
    assert.equal(count.labels.at(-1), "今日");
    assert.equal(count.labels.at(-2), "昨日");
    assert.deepEqual(minutes.labels, count.labels);
    assert.ok(count.bars.length > 0 && count.bars.every((bar) => bar.height === 0));
    assert.ok(minutes.bars.every((bar) => bar.height === 0));
    assert.deepEqual(count.values, ["0", "1"]);
    assert.deepEqual(minutes.values, ["0", "1"]);
    await screenshot(page, "stats-empty");
    await page.close();
  });

  it("shows records of today and earlier days in both charts and the totals when shown again", async () => {
    const page = await session.browser.newPage();
    await page.goto(new URL("/stats", session.devhost.url).href);
    await page.getByText("直近の学習数").waitFor();

    await insertRecord({ daysAgo: 0, durationMs: 20_000 });
    await insertRecord({ daysAgo: 0, durationMs: 20_000 });
    await insertRecord({ daysAgo: 0, hintCount: 2, durationMs: 20_000 });
    await insertRecord({ daysAgo: 3, durationMs: 2 * minute + 5_000 });
    // Outside the charts' seven days, inside the totals.
    await insertRecord({ daysAgo: 8, durationMs: minute });

    // Shown again through the rail: the live figures are fetched anew.
    await page.getByRole("link", { name: "Home" }).click();
    await page.getByRole("link", { name: "成績表" }).click();
    await waitForTotals(page, { 学習した回数: 5, 学習した日数: 3, "学習した時間(分)": 4 });

    const [count, minutes] = await readCharts(page);
    assert.equal(drawn(count.bars, "green"), "...#..#");
    assert.equal(drawn(count.bars, "orange"), "......#");
    const green = count.bars.filter((bar) => bar.color === "green");
    const orange = count.bars.filter((bar) => bar.color === "orange");
    assert.ok(Math.abs(green[6].height - 2 * orange[6].height) <= 1);
    assert.equal(drawn(minutes.bars, "green"), "...#..#");
    const minuteBars = minutes.bars.map((bar) => bar.height);
    assert.ok(Math.abs(minuteBars[3] - 2 * minuteBars[6]) <= 1, `${minuteBars}`);
    await screenshot(page, "stats");
    await page.close();
  });

  it("fits totals of three and four digits and today's goal into one row of cells at 1000 x 800", async () => {
    // 128 more records today with 8 mistakes each and 540 minutes in all.
    for (let i = 0; i < 128; i++) {
      await insertRecord({
        daysAgo: 0,
        durationMs: 253_125,
        mistakes: Array.from({ length: 8 }, (_, position) => ({
          position,
          expected: "e",
          typed: "x",
        })),
      });
    }
    const saved = await session.devhost.call("save_preferences", {
      req: { preferences: { playback_rate: 1, daily_goal: 500 } },
    });
    assert.ok(saved.ok, JSON.stringify(saved.body));

    const page = await session.browser.newPage();
    await page.setViewportSize({ width: 1000, height: 800 });
    await page.goto(new URL("/stats", session.devhost.url).href);
    await waitForTotals(page, {
      学習した回数: 133,
      学習した日数: 3,
      "学習した時間(分)": 544,
      ミスの数: 1024,
    });
    await page.getByText("今日の目標 131 / 500").waitFor();
    await page.getByText("今日の復習").waitFor();

    // The cards of the 2-column cells: each one's content inside its box.
    const cards = await page.locator(".MuiGrid-root:has(> .MuiPaper-root)").evaluateAll((cells) =>
      cells
        .map((cell) => cell.firstElementChild)
        .filter((card) => card.getBoundingClientRect().width < 200)
        .map((card) => {
          const box = card.getBoundingClientRect();
          // The texts (not the progress bar's inner bar, which its track clips).
          const texts = [...card.querySelectorAll("*")].filter((inner) =>
            [...inner.childNodes].some((node) => node.nodeType === 3 && node.data.trim()),
          );
          const outside = texts
            .map((inner) => ({ inner, rect: inner.getBoundingClientRect() }))
            .filter(({ rect }) => rect.left < box.left - 0.5 || rect.right > box.right + 0.5)
            .map(({ inner }) => inner.textContent);
          return {
            text: card.textContent,
            top: Math.round(box.top),
            fits: card.scrollWidth <= card.clientWidth,
            outside,
          };
        }),
    );
    await screenshot(page, "stats-large-totals");
    assert.deepEqual(
      cards.map((card) => card.text),
      [
        "133学習した回数",
        "3学習した日数",
        "544学習した時間(分)",
        "1024ミスの数",
        "0今日の復習",
        "今日の目標 131 / 500",
      ],
    );
    for (const card of cards) {
      assert.ok(card.fits && card.outside.length === 0, JSON.stringify(card));
    }
    assert.equal(new Set(cards.map((card) => card.top)).size, 1, JSON.stringify(cards));
    await page.close();
  });
});
