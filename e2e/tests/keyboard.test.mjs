// Typing as a learner does against the real native half: a sentence full of
// characters no key types (curly quotes, a dash, an ellipsis) is finished
// with plain keys and stored under its own text; a wrong key after the
// curly apostrophe is stored at the sentence's own position; the zoom keys
// change the kept zoom without reaching the card; the theme choice follows
// the desktop's colour scheme or the learner's choice, readable on both.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { describe, it } from "node:test";
import { screenshot } from "../support/browser.mjs";
import { sessionRows } from "../support/rows.mjs";
import { devhostSession } from "../support/session.mjs";

const session = devhostSession();
const { waitForRows } = sessionRows(session);

const typographic = "It’s a “test” — isn’t it…";
const libraryText = `title: Typography
description: Sentences as printed
sentence_infos:
  - id: t1
    text: "${typographic.replaceAll('"', '\\"')}"
    translation: テストですよね…
  - id: t2
    text: "“Don’t” go."
    translation: 行かないで。
`;

const completed = "よくできました！エンターキーを押して次の文章に進みましょう";

async function writeLibrary() {
  const library = path.join(session.devhost.home, "quillora");
  await mkdir(library, { recursive: true });
  await writeFile(path.join(library, "typography.quillora.yaml"), libraryText);
}

async function startRun(page) {
  await page.goto(new URL("/local_library", session.devhost.url).href);
  await page.getByText("Typography", { exact: true }).click();
  await page.getByRole("button", { name: "先頭から順にすべて (1)" }).click();
}

const answerLine = (page) => page.getByTestId("answer-line").evaluate((line) => line.textContent);

async function storedPreferences() {
  const answer = await session.devhost.call("load_preferences", { req: {} });
  assert.equal(answer.status, 200, JSON.stringify(answer.body));
  return answer.body.preferences;
}

// The contrast ratio of two CSS colours, as WCAG defines it.
function contrast(foreground, background) {
  const luminance = (css) => {
    const [r, g, b] = css
      .match(/[\d.]+/g)
      .slice(0, 3)
      .map(Number);
    const linear = (c) => {
      const s = c / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  };
  const [a, b] = [luminance(foreground), luminance(background)].sort((x, y) => y - x);
  return (a + 0.05) / (b + 0.05);
}

// The answer line's colours (a pending underscore, a right and a wrong
// character) against the card's background.
const answerColours = (page) =>
  page.evaluate(() => {
    const line = document.querySelector("[data-testid=answer-line]");
    let card = line;
    while (card && getComputedStyle(card).backgroundColor === "rgba(0, 0, 0, 0)") {
      card = card.parentElement;
    }
    const colour = (selector) => {
      const span = line.querySelector(selector);
      return span && getComputedStyle(span).color;
    };
    // A card's elevation in the dark theme is drawn as a light overlay image
    // over its colour: the lightest the card gets.
    return {
      background: getComputedStyle(card).backgroundColor,
      overlay: getComputedStyle(card).backgroundImage,
      pending: colour(".pending"),
      correct: colour(".correct"),
      wrong: colour(".wrong"),
      guidance: getComputedStyle(line.parentElement.parentElement.firstElementChild).color,
    };
  });

describe("keyboard", () => {
  it("finishes a typographic sentence with plain keys and stores its own text", async () => {
    await writeLibrary();
    const page = await session.browser.newPage();
    await startRun(page);
    assert.equal(await answerLine(page), `It's a "test" - isn't it...`.replace(/[^ ]/g, "_"));
    await page.keyboard.type(`It's a "test" - isn't it...`);
    await page.getByText(completed).waitFor();
    assert.equal(await answerLine(page), `It's a "test" - isn't it...`);
    await page.getByText("テストですよね…").waitFor();
    await screenshot(page, "keyboard-typographic");

    const rows = await waitForRows("select sentence_id, hint_count from study_logs order by id", 1);
    assert.deepEqual(rows, [{ sentence_id: "t1", hint_count: 0 }]);
    const mistakes = await waitForRows("select count(*) as n from study_log_mistakes", 1);
    assert.deepEqual(mistakes, [{ n: 0 }]);

    // A wrong key after the curly apostrophe: "“Don’x" is wrong at the t,
    // the sixth character of the sentence.
    await page.keyboard.press("Enter");
    await page.keyboard.type(`"Don'x`);
    await page.getByText("バックスペースキーを押して、入力した文字を削除してください").waitFor();
    await page.keyboard.press("Backspace");
    await page.keyboard.type(`t" go.`);
    await page.getByText(completed).waitFor();
    const stored = await waitForRows(
      "select l.sentence_id, m.position, m.expected, m.typed from study_log_mistakes m " +
        "join study_logs l on l.id = m.study_log_id",
      1,
    );
    assert.deepEqual(stored, [{ sentence_id: "t2", position: 5, expected: "t", typed: "x" }]);
    await page.close();
  });

  it("zooms with the zoom keys, keeps the zoom, and types none of them", async () => {
    await writeLibrary();
    const page = await session.browser.newPage();
    const zooms = [];
    page.on("request", (request) => {
      if (new URL(request.url()).pathname === "/__bridge/set_zoom")
        zooms.push(request.postDataJSON().req.zoom);
    });
    await startRun(page);
    const before = await answerLine(page);
    for (const key of ["Control+Equal", "Control+Equal", "Control+Shift+Equal", "Control+Minus"]) {
      await page.keyboard.press(key);
    }
    await page.keyboard.press("Control+q");
    await page.keyboard.press("F11");
    assert.equal(await answerLine(page), before, "no zoom key reached the card");
    await page.getByText("よく聞き取って、入力してみましょう").waitFor();
    assert.deepEqual(zooms, [1.1, 1.2, 1.3, 1.2]);
    for (let i = 0; i < 20; i++) await page.keyboard.press("Control+Equal");
    for (let i = 0; i < 30 && (await storedPreferences()).zoom !== 2; i++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.equal((await storedPreferences()).zoom, 2, "at most 200 %");
    assert.equal(zooms.at(-1), 2);

    await page.reload();
    await startRun(page);
    await page.keyboard.press("Control+Digit0");
    for (let i = 0; i < 30 && (await storedPreferences()).zoom !== 1; i++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.equal(
      (await storedPreferences()).zoom,
      1,
      "Ctrl+0 goes back to 100 %, after a reload too",
    );
    for (let i = 0; i < 12; i++) await page.keyboard.press("Control+Minus");
    await page.keyboard.type("It");
    assert.equal((await answerLine(page)).slice(0, 2), "It", "typing goes on");
    for (let i = 0; i < 30 && (await storedPreferences()).zoom !== 0.5; i++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.equal((await storedPreferences()).zoom, 0.5, "at least 50 %");
    await page.keyboard.press("Control+Digit0");
    await page.close();
  });

  it("follows the desktop's colour scheme by default and the learner's choice, readable on both", async () => {
    await writeLibrary();
    const page = await session.browser.newPage();
    await page.emulateMedia({ colorScheme: "dark" });
    await startRun(page);
    await page.keyboard.type("Ix");
    const dark = await answerColours(page);
    await screenshot(page, "keyboard-dark-system");
    assert.match(dark.background, /rgb\(18, 18, 18\)/, "the desktop is dark: so is the card");
    // The card's colour with its elevation's light overlay, as drawn.
    const overlay = Number(/rgba\(255, 255, 255, ([\d.]+)\)/.exec(dark.overlay)?.[1] ?? 0);
    const base = dark.background.match(/\d+/g).map(Number);
    const card = `rgb(${base.map((c) => Math.round(c + overlay * (255 - c))).join(", ")})`;
    for (const name of ["pending", "correct", "wrong", "guidance"]) {
      const ratio = contrast(dark[name], card);
      assert.ok(ratio >= 4.5, `${name} ${dark[name]} on ${card}: ${ratio.toFixed(2)}`);
      console.log(`dark theme: ${name} ${dark[name]} on ${card}: ${ratio.toFixed(2)}:1`);
    }

    // The desktop turns light while the page is shown: so does the page.
    await page.emulateMedia({ colorScheme: "light" });
    await page.waitForFunction(
      () => getComputedStyle(document.body).backgroundColor === "rgb(255, 255, 255)",
    );

    // "ダーク" wins over a light desktop, and is kept.
    await page.goto(new URL("/config", session.devhost.url).href);
    await page.getByRole("combobox", { name: "テーマ" }).click();
    await page.getByRole("option", { name: "ダーク" }).click();
    await page.waitForFunction(
      () => getComputedStyle(document.body).backgroundColor === "rgb(18, 18, 18)",
    );
    await screenshot(page, "keyboard-dark-settings");
    for (let i = 0; i < 30 && (await storedPreferences()).theme !== "dark"; i++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.equal((await storedPreferences()).theme, "dark");
    await page.reload();
    await page.waitForFunction(
      () => getComputedStyle(document.body).backgroundColor === "rgb(18, 18, 18)",
    );

    // "ライト" wins over a dark desktop.
    await page.emulateMedia({ colorScheme: "dark" });
    await page.getByRole("combobox", { name: "テーマ" }).click();
    await page.getByRole("option", { name: "ライト" }).click();
    await page.waitForFunction(
      () => getComputedStyle(document.body).backgroundColor === "rgb(255, 255, 255)",
    );
    await page.getByRole("combobox", { name: "テーマ" }).click();
    await page.getByRole("option", { name: "システムに合わせる" }).click();
    await page.waitForFunction(
      () => getComputedStyle(document.body).backgroundColor === "rgb(18, 18, 18)",
    );
    for (let i = 0; i < 30 && (await storedPreferences()).theme !== "system"; i++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.equal((await storedPreferences()).theme, "system");
    await page.close();
  });
});
