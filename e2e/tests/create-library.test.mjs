// A library made from text against the real native half: the text cut into
// sentences, the preview edited, the library written into the library
// directory, listed, and practised. Skipped by a devhost that does not know
// the command that cuts text into sentences.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { describe, it } from "node:test";
import { screenshot } from "../support/browser.mjs";
import { devhostSession } from "../support/session.mjs";

const session = devhostSession();

// Whether the devhost answers the command at all (a rejection of the
// request itself still counts as knowing it).
async function knowsCommand(command, req) {
  const answer = await session.devhost.call(command, { req });
  return !(answer.status === 400 && answer.body === `Command ${command} not found`);
}

const text = [
  "Mr. Smith paid $3.50 at 5 p.m. today.\tスミスさんは今日午後5時に3.50ドル払った。",
  "It rained all day.\t一日中雨だった。",
  "We stayed home.\t家にいた。",
].join("\n");

describe("a library from text", () => {
  it("is split, edited, created, listed and practised", async (t) => {
    const splits = await knowsCommand("split_text_into_sentences", {
      text: "One.",
      translations: null,
    });
    if (!splits) {
      t.skip("the devhost has no split_text_into_sentences");
      return;
    }
    const page = await session.browser.newPage();
    await page.goto(new URL("/local_library", session.devhost.url).href);
    await page.getByRole("link", { name: "ライブラリを作る" }).click();

    const tab = page.getByRole("tabpanel", { name: "テキストから" });
    await tab.getByRole("textbox", { name: "タイトル" }).fill("My sentences");
    await tab.getByRole("textbox", { name: "英文" }).fill(text);
    await tab.getByRole("button", { name: "文に分ける" }).click();

    const row = (n) => tab.getByRole("listitem", { name: `文 ${n}`, exact: true });
    await row(3).waitFor();
    // The abbreviations and the price stay inside the first sentence.
    await row(1).getByText("Mr. Smith paid $3.50 at 5 p.m. today.").waitFor();
    await row(1).getByText("スミスさんは今日午後5時に3.50ドル払った。").waitFor();

    await row(2).getByRole("button", { name: "編集" }).click();
    await row(2).getByRole("textbox", { name: "英文" }).fill("It rained all night.");
    await row(2).getByRole("textbox", { name: "訳" }).fill("一晩中雨だった。");
    await row(2).getByRole("button", { name: "編集を終える" }).click();
    await row(3).getByRole("button", { name: "削除" }).click();
    await screenshot(page, "create-library-text-preview");
    await tab.getByRole("button", { name: "作成する" }).click();

    await page.waitForURL(/\/local_library$/);
    const libraryPath = path.join(session.devhost.home, "quillora", "My sentences.quillora.yaml");
    const card = page.locator(".MuiPaper-root", { hasText: libraryPath });
    await card.getByText("My sentences", { exact: true }).waitFor();
    await screenshot(page, "create-library-listed");

    const written = await readFile(libraryPath, "utf8");
    assert.match(written, /It rained all night\./);
    assert.match(written, /一晩中雨だった。/);
    assert.doesNotMatch(written, /We stayed home/);

    // A run over it: both sentences that were kept, the first one typed through.
    await card.click();
    await page.getByRole("button", { name: "先頭から順にすべて (1)" }).click();
    await page.getByText("進捗 1/2").waitFor();
    await page.keyboard.type("Mr. Smith paid $3.50 at 5 p.m. today.");
    await page.getByText("スミスさんは今日午後5時に3.50ドル払った。").waitFor();
    await page.keyboard.press("Enter");
    await page.getByText("進捗 2/2").waitFor();
    await page.close();
  });
});
