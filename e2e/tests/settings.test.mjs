// The settings screen against the real configuration store, with the folder
// picker answering a prepared folder at once.
import assert from "node:assert/strict";
import { mkdtempSync } from "node:fs";
import { rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, describe, it } from "node:test";
import { screenshot } from "../support/browser.mjs";
import { devhostSession } from "../support/session.mjs";

// The folder the picker answers, made before the devhost starts.
const pickedFolder = mkdtempSync(path.join(tmpdir(), "quillora-e2e-library-"));
const session = devhostSession(["--pick-folder", pickedFolder]);

after(() => rm(pickedFolder, { recursive: true, force: true }));

async function openSettings(page) {
  await page.goto(new URL("/config", session.devhost.url).href);
  await page.getByRole("heading", { name: "設定" }).waitFor();
  return {
    pathField: page.getByRole("textbox", { name: "ライブラリディレクトリ" }),
    voice: page.getByRole("combobox", { name: "読み上げの音声" }),
    save: page.getByRole("button", { name: "Save" }),
  };
}

describe("settings", () => {
  it("saves a chosen folder and voice, and shows them after a reload", async () => {
    const page = await session.browser.newPage();
    const { pathField, voice, save } = await openSettings(page);
    assert.equal(await pathField.inputValue(), path.join(session.devhost.home, "quillora"));
    assert.equal(await save.isDisabled(), true);

    await page.getByRole("button", { name: "変更する" }).click();
    await page.waitForFunction(
      (folder) =>
        document.querySelector("input[aria-label='ライブラリディレクトリ']")?.value === folder,
      pickedFolder,
    );
    assert.equal(await save.isEnabled(), true);

    await voice.click();
    const options = page.getByRole("option");
    assert.deepEqual(await options.allTextContents(), [
      "Alice (en-US / Female)",
      "Robin (en-GB )",
      "Kenji (ja-JP / Male)",
    ]);
    await page.getByRole("option", { name: "Alice (en-US / Female)" }).click();
    await screenshot(page, "settings-changed");

    await save.click();
    await page.waitForFunction(
      () => document.querySelector("button:disabled")?.textContent === "Save",
    );

    await page.reload();
    const reloaded = await openSettings(page);
    assert.equal(await reloaded.pathField.inputValue(), pickedFolder);
    assert.equal(await reloaded.voice.textContent(), "Alice (en-US / Female)");
    assert.equal(await reloaded.save.isDisabled(), true);
    const stored = await session.devhost.call("load_config", { req: {} });
    assert.deepEqual(stored.body, {
      config: { library_root_path: pickedFolder, voice_id: "fake/alice" },
    });
    await page.close();
  });

  it("goes to the diagnosis screen and back to the start", async () => {
    const page = await session.browser.newPage();
    await openSettings(page);
    await page.getByRole("button", { name: "詳細を表示する" }).click();
    await page.getByRole("heading", { name: "環境の詳細" }).waitFor();
    await page.getByRole("button", { name: "Back" }).click();
    await page.getByRole("heading", { name: "設定" }).waitFor();
    await page.getByRole("button", { name: "Back" }).click();
    await page.waitForURL((url) => url.pathname === "/");
    await page.close();
  });
});
