// The diagnosis screen against the devhost's fake synthesiser, and its two
// error buttons.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { screenshot } from "../support/browser.mjs";
import { devhostSession } from "../support/session.mjs";

const session = devhostSession();

async function openDiagnosis() {
  const page = await session.browser.newPage();
  await page.goto(new URL("/diagnosis", session.devhost.url).href);
  await page.getByRole("heading", { name: "環境の詳細" }).waitFor();
  return page;
}

describe("diagnosis", () => {
  it("shows the version, the speech flags and every voice of the synthesiser", async () => {
    const page = await openDiagnosis();
    const { body } = await session.devhost.call("diagnose", { req: {} });

    assert.equal(await page.getByRole("textbox", { name: "Version" }).inputValue(), "0.38.0");
    assert.equal(
      await page.getByRole("textbox", { name: "stop" }).inputValue(),
      String(body.tts_feature.stop),
    );
    const rows = await page
      .locator("table:has(th:text-is('Name')) tbody tr")
      .evaluateAll((trs) => trs.map((tr) => [...tr.cells].map((cell) => cell.textContent)));
    assert.deepEqual(
      rows,
      body.tts_voices.map((voice) =>
        [voice.name, voice.id, voice.language, voice.gender ?? ""].map((value) => ` ${value} `),
      ),
    );
    assert.ok(rows.length >= 3);
    // The fake's voices hold none of the default order: the service's own voice speaks.
    assert.equal(body.default_voice, null);
    assert.equal(
      await page.getByRole("textbox", { name: "音声を選んでいないとき" }).inputValue(),
      "読み上げサービスの既定の音声",
    );
    await screenshot(page, "diagnosis");
    await page.close();
  });

  it("stays on the screen when the command error is provoked", async () => {
    const page = await openDiagnosis();
    const failed = page.waitForEvent("console", (message) =>
      message.text().startsWith("return_error error"),
    );
    await page.getByRole("button", { name: "発生させる" }).first().click();
    await failed;
    assert.equal(new URL(page.url()).pathname, "/diagnosis");
    assert.equal(await page.getByText("エラーが発生しました").count(), 0);
    await page.getByRole("heading", { name: "環境の詳細" }).waitFor();
    await page.close();
  });

  it("reaches the error page with the render error", async () => {
    const page = await openDiagnosis();
    await page.getByRole("button", { name: "発生させる" }).nth(1).click();
    await page.getByText("エラーが発生しました").waitFor();
    assert.equal(new URL(page.url()).pathname, "/error_test");
    await page.getByRole("heading", { level: 2, name: /^エラー名: Generic$/ }).waitFor();
    await page.close();
  });
});
