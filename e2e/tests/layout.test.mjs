// Every screen at the window's smallest, usual and largest sizes, over a
// filled study log with long content: a library whose path runs to 120
// characters and whose title to 60, five-digit totals, and a library never
// studied (its chart is empty). On each screen the texts are measured with
// their boxes: no text may leave its element or its card, be cut by its
// element, leave the window sideways, run over another text, or break a
// short label over two lines; and the chart package may show no English.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { mkdir, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { screenshot } from "../support/browser.mjs";
import { devhostSession } from "../support/session.mjs";

const sizes = [
  [800, 600],
  [1000, 800],
  [1920, 1080],
];

// The material of the create screen's recording tab: a quarter-second tone
// and subtitles with long sentences, most of them past its end (so that the
// preview warns too). At each size the dialog answers the recording, then
// the subtitles.
const material = mkdtempSync(path.join(tmpdir(), "quillora-e2e-layout-"));
const recording = path.resolve(
  import.meta.dirname,
  "..",
  "..",
  "tests",
  "fixtures",
  "audio",
  "tone.wav",
);
const subtitlePath = path.join(material, "long.en.srt");
const longSentence = (n) =>
  `Sentence number ${n} of the subtitles runs on for quite a while, so that it has to wrap.`;
writeFileSync(
  subtitlePath,
  [1, 2, 3]
    .map((n) => `${n}\n00:00:0${n - 1},000 --> 00:00:0${n - 1},200\n${longSentence(n)}\n`)
    .join("\n"),
);
const session = devhostSession(
  sizes.flatMap(() => ["--pick-file", recording, "--pick-file", subtitlePath]),
);
after(() => rm(material, { recursive: true, force: true }));

const title = "Sixty characters of library title, to stretch every card wide";
const sentences = Array.from({ length: 40 }, (_, i) => ({
  id: `s${i + 1}`,
  text: `Sentence number ${i + 1} is here.`,
}));
const libraryText = `title: "${title}"
description: A library with long names
sentence_infos:
${sentences.map((s) => `  - id: ${s.id}\n    text: "${s.text}"\n    translation: 文 ${s.id} の訳です。`).join("\n")}
`;
const emptyLibraryText = `title: 未学習
description: 学習記録のないライブラリ
sentence_infos:
  - id: e1
    text: Nothing yet.
    translation: まだ何も。
`;

let libraryPath;
let emptyPath;

// 12,345 records over the last ten days, a minute each, every third with a
// mistake in its first word: five-digit totals everywhere.
function fillStudyLog(home, fileName) {
  const database = path.join(home, ".config", "com.quillora.app", "database.db");
  const now = Date.now();
  const sql = `
    with recursive n(i) as (select 1 union all select i + 1 from n where i < 12345)
    insert into study_logs (file_path, sentence_id, hint_count, audio_count, duration_ms, created_at, mistake_count)
    select '${fileName}', 's' || ((i % 40) + 1), i % 2, i % 3, 60000,
           ${now} - (i % 10) * 86400000 - i, case when i % 3 = 0 then 1 else 0 end from n;
    insert into study_log_mistakes (study_log_id, position, expected, typed)
    select id, 0, 'S', 'x' from study_logs where mistake_count = 1;`;
  execFileSync("sqlite3", [database, sql]);
}

// What is wrong with the page's texts as drawn, one line each.
function layoutFaults() {
  const faults = [];
  const visible = (element) => {
    for (let e = element; e; e = e.parentElement) {
      const style = getComputedStyle(e);
      if (style.visibility === "hidden" || style.display === "none" || style.opacity === "0") {
        return false;
      }
    }
    return true;
  };
  const name = (element) => {
    const text = element.textContent.trim().slice(0, 40);
    return `<${element.tagName.toLowerCase()}> "${text}"`;
  };
  const texts = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.textContent.trim()) continue;
    const element = node.parentElement;
    if (!element || ["SCRIPT", "STYLE", "TITLE", "OPTION"].includes(element.tagName)) continue;
    if (!visible(element)) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    const lines = [...range.getClientRects()].filter((r) => r.width > 0 && r.height > 0);
    if (lines.length === 0) continue;
    // A line's box runs from the font's ascent to its descent, beyond the
    // line box that the element lays out (by a few pixels for a large CJK
    // font): the glyphs lie within the element's own box.
    // And what a scrolling box around it does not show is not drawn.
    let view = element.getBoundingClientRect();
    view = { left: -Infinity, right: Infinity, top: view.top, bottom: view.bottom };
    for (let e = element.parentElement; e && e !== document.documentElement; e = e.parentElement) {
      const style = getComputedStyle(e);
      if (style.overflowX === "visible" && style.overflowY === "visible") continue;
      const clip = e.getBoundingClientRect();
      view = {
        left: Math.max(view.left, clip.left),
        right: Math.min(view.right, clip.right),
        top: Math.max(view.top, clip.top),
        bottom: Math.min(view.bottom, clip.bottom),
      };
    }
    const clamped = lines
      .map((line) => {
        const top = Math.max(line.top, view.top);
        const bottom = Math.min(line.bottom, view.bottom);
        const left = Math.max(line.left, view.left);
        const right = Math.min(line.right, view.right);
        return { left, right, top, bottom, height: bottom - top };
      })
      .filter((line) => line.height > 0 && line.right > line.left);
    texts.push({ node, element, lines, clamped });
  }
  const inside = (inner, outer, slack = 1) =>
    inner.left >= outer.left - slack &&
    inner.right <= outer.right + slack &&
    inner.top >= outer.top - slack &&
    inner.bottom <= outer.bottom + slack;

  // Text scrolled out of a scrolling box (a table that scrolls under its
  // header) is there to be scrolled to, not cut.
  const scrolledAway = (element, lines) => {
    for (let e = element.parentElement; e && e !== document.body; e = e.parentElement) {
      if (!["auto", "scroll"].includes(getComputedStyle(e).overflowY)) continue;
      const view = e.getBoundingClientRect();
      return lines.some((line) => line.bottom > view.bottom + 1 || line.top < view.top - 1);
    }
    return false;
  };

  for (const { node, element, lines } of texts) {
    if (scrolledAway(element, lines)) continue;
    const box = element.getBoundingClientRect();
    const isSvg = element instanceof SVGElement;
    for (const line of lines) {
      if (line.right > window.innerWidth + 1 || line.left < -1) {
        faults.push(`${name(element)} leaves the window sideways`);
      }
      if (!isSvg && (line.left < box.left - 1 || line.right > box.right + 1)) {
        faults.push(`${name(element)} leaves its element`);
      }
    }
    const card = element.closest(".MuiPaper-root");
    if (card) {
      const cardBox = card.getBoundingClientRect();
      if (lines.some((line) => !inside(line, cardBox, 2))) {
        faults.push(`${name(element)} leaves its card`);
      }
    }
    if (
      !isSvg &&
      element.scrollWidth > element.clientWidth + 1 &&
      getComputedStyle(element).overflowX !== "visible" &&
      element.childElementCount === 0
    ) {
      faults.push(`${name(element)} is cut by its element`);
    }
    // A label (a short text) may wrap at a space, never inside a word:
    // between two characters that are not spaces ("全文章 / 数: 5").
    const text = node.textContent;
    if (text.trim().length <= 40 && lines.length > 1) {
      let previous;
      for (let i = 0; i < text.length; i++) {
        const range = document.createRange();
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        const rect = range.getBoundingClientRect();
        if (rect.width === 0) continue;
        if (
          previous &&
          rect.top > previous.rect.bottom - 2 &&
          !/\s/.test(text[i]) &&
          !/\s/.test(previous.char)
        ) {
          faults.push(`${name(element)} breaks inside a word, before "${text.slice(i, i + 3)}"`);
          break;
        }
        previous = { rect, char: text[i] };
      }
    }
  }

  for (let i = 0; i < texts.length; i++) {
    for (let j = i + 1; j < texts.length; j++) {
      const a = texts[i];
      const b = texts[j];
      if (a.element === b.element) continue;
      for (const ra of a.clamped) {
        for (const rb of b.clamped) {
          const x = Math.min(ra.right, rb.right) - Math.max(ra.left, rb.left);
          const y = Math.min(ra.bottom, rb.bottom) - Math.max(ra.top, rb.top);
          if (x > 2 && y > 2) {
            faults.push(
              `${name(a.element)} and ${name(b.element)} overlap (${Math.round(x)}x${Math.round(y)} px of ${Math.round(ra.height)} and ${Math.round(rb.height)} px high lines)`,
            );
          }
        }
      }
    }
  }

  // The version badge stays over every screen: nothing may lie under it.
  const badge = document.querySelector("[data-testid=version-badge]");
  if (badge) {
    const b = badge.getBoundingClientRect();
    // What the screen's scrolling box shows; content scrolled out of it is
    // under nothing.
    const shown = document.querySelector("main").getBoundingClientRect();
    const content = document.querySelectorAll(
      "main *:not(:has(*)), main svg, main [role=progressbar], main img, main button",
    );
    for (const element of content) {
      if (!visible(element)) continue;
      const whole = element.getBoundingClientRect();
      if (whole.width === 0 || whole.height === 0) continue;
      const r = {
        left: Math.max(whole.left, shown.left),
        right: Math.min(whole.right, shown.right),
        top: Math.max(whole.top, shown.top),
        bottom: Math.min(whole.bottom, shown.bottom),
        width: whole.width,
        height: whole.height,
      };
      const x = Math.min(r.right, b.right) - Math.max(r.left, b.left);
      const y = Math.min(r.bottom, b.bottom) - Math.max(r.top, b.top);
      if (x > 0 && y > 0) {
        faults.push(
          `the version badge covers ${name(element)} at ${Math.round(r.left)},${Math.round(r.top)} ${Math.round(r.width)}x${Math.round(r.height)} (${element.className})`,
        );
      }
    }
  }

  // The chart package's own texts (its overlays and axes) in English.
  for (const chart of document.querySelectorAll(".MuiChartsSurface-root, .MuiChartsWrapper-root")) {
    const words = chart.textContent.match(/[A-Za-z]{2,}/g);
    if (words) faults.push(`a chart shows English: ${words.join(" ")}`);
  }
  return [...new Set(faults)];
}

describe("layout", () => {
  before(async () => {
    const library = path.join(session.devhost.home, "quillora");
    await mkdir(library, { recursive: true });
    const stem = "x".repeat(200);
    const base = path.join(library, ".quillora.yaml");
    const fileName = `${stem.slice(0, 120 - base.length)}.quillora.yaml`;
    libraryPath = path.join(library, fileName);
    assert.equal(libraryPath.length, 120);
    await writeFile(libraryPath, libraryText);
    emptyPath = path.join(library, "empty.quillora.yaml");
    await writeFile(emptyPath, emptyLibraryText);
    fillStudyLog(session.devhost.home, fileName);
    const goal = await session.devhost.call("save_preferences", {
      req: { preferences: { playback_rate: 1.0, daily_goal: 500 } },
    });
    assert.equal(goal.status, 200);
  });

  for (const [width, height] of sizes) {
    it(`holds every screen at ${width}x${height}`, async () => {
      const page = await session.browser.newPage();
      await page.setViewportSize({ width, height });
      const all = [];
      const look = async (screen, ready) => {
        await ready();
        // The pointer rests where nothing answers it: a chart under it (the
        // end screen's donut, once scrolled) would show its tooltip.
        await page.mouse.move(1, 1);
        // The count-up figures and the charts settle in well under 2 s.
        await page.waitForTimeout(2000);
        await screenshot(page, `layout-${width}x${height}-${screen}`);
        for (const fault of await page.evaluate(layoutFaults)) all.push(`${screen}: ${fault}`);
        // Scrolled to the end, where the badge would meet the last content.
        const scrolled = await page.evaluate(() => {
          const main = document.querySelector("main");
          const before = main.scrollTop + window.scrollY;
          main.scrollTop = main.scrollHeight;
          window.scrollTo(0, document.body.scrollHeight);
          return main.scrollTop + window.scrollY !== before;
        });
        if (scrolled) {
          await page.waitForTimeout(300);
          for (const fault of await page.evaluate(layoutFaults)) {
            all.push(`${screen} (scrolled to the end): ${fault}`);
          }
        }
      };
      const open = (route) => page.goto(new URL(route, session.devhost.url).href);
      const practice = (file) => `/dictation?path=${encodeURIComponent(file)}`;

      await open("/");
      await look("home", () => page.locator("img.logo").waitFor());
      await open("/local_library");
      await look("library list", () => page.getByText(title).waitFor());
      await open(practice(libraryPath));
      await look("start panel", () => page.getByText("進捗").first().waitFor());
      await page.getByRole("button", { name: /^先頭から順にすべて/ }).click();
      await page.keyboard.type("Sentence numbex");
      await look("dictation", () => page.getByTestId("answer-line").waitFor());
      await page.keyboard.press("Backspace");
      await page.keyboard.type("r 1 is here.");
      await page.getByText(/エンターキーを押して/).waitFor();
      await look("dictation done", async () => {});
      await page.getByRole("button", { name: "やめる" }).click();
      await look("end screen", () => page.getByText("文 s1 の訳です。").waitFor());
      await open(practice(emptyPath));
      await look("start panel, never studied", () => page.getByText("未学習").first().waitFor());
      await open("/stats");
      await look("statistics", () => page.getByText("学習した時間(分)").waitFor());
      await open("/config");
      await look("settings", () => page.getByText("全体設定").waitFor());
      await open("/diagnosis");
      await look("diagnosis", () => page.getByText("バージョン情報").waitFor());
      await open("/create");
      const textTab = page.getByRole("tabpanel", { name: "テキストから" });
      await textTab.getByRole("textbox", { name: "タイトル" }).fill(title);
      await textTab
        .getByRole("textbox", { name: "英文" })
        .fill([1, 2, 3].map(longSentence).join(" "));
      await textTab.getByRole("button", { name: "文に分ける" }).click();
      await look("create from text", () =>
        textTab.getByRole("listitem", { name: "文 3", exact: true }).waitFor(),
      );
      await page.getByRole("tab", { name: "音声・動画と字幕から" }).click();
      const mediaTab = page.getByRole("tabpanel", { name: "音声・動画と字幕から" });
      await mediaTab.getByRole("button", { name: "音声・動画を選ぶ" }).click();
      await mediaTab.getByText(recording).waitFor();
      await mediaTab.getByRole("button", { name: "英語の字幕を選ぶ" }).click();
      await look("create from a recording", async () => {
        await mediaTab.getByRole("listitem", { name: "文 3", exact: true }).waitFor();
        await mediaTab
          .getByText(/音声・動画の終わり/)
          .first()
          .waitFor();
      });
      await page.close();
      assert.deepEqual(all, []);
    });
  }
});
