// The learner's preferences against the real native half: a listening speed
// changed during a run reaches the speech request and the study record and
// survives a reload; the daily goal saved in the settings survives a reload
// and the statistics screen shows today's progress toward it.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { describe, it } from "node:test";
import { screenshot } from "../support/browser.mjs";
import { sessionRows } from "../support/rows.mjs";
import { devhostSession } from "../support/session.mjs";

const session = devhostSession();

const libraryText = `title: Speed drill
description: Two short sentences
sentence_infos:
  - id: p1
    text: Go on.
    translation: 続けて。
  - id: p2
    text: Sit.
    translation: 座って。
`;

const { rows, waitForRows } = sessionRows(session);

async function storedPreferences() {
  const answer = await session.devhost.call("load_preferences", { req: {} });
  assert.equal(answer.status, 200, JSON.stringify(answer.body));
  return answer.body.preferences;
}

const completed = "よくできました！エンターキーを押して次の文章に進みましょう";

// Opens the drill's start panel and starts the run of all sentences.
async function startRun(page) {
  await page.goto(new URL("/local_library", session.devhost.url).href);
  await page.getByText("Speed drill", { exact: true }).click();
  await page.getByRole("button", { name: "先頭から順にすべて (1)" }).click();
}

describe("preferences", () => {
  it("a speed change reaches the next playback and the record, and survives a reload", async () => {
    const library = path.join(session.devhost.home, "quillora");
    await mkdir(library, { recursive: true });
    await writeFile(path.join(library, "speed.quillora.yaml"), libraryText);
    const page = await session.browser.newPage();
    const spoken = [];
    page.on("request", (request) => {
      if (new URL(request.url()).pathname === "/__bridge/speak")
        spoken.push(request.postDataJSON().req);
    });

    await startRun(page);
    await page.getByText("速度 1.0x").waitFor();
    await page.keyboard.press("Control+ArrowDown");
    await page.keyboard.press("Control+ArrowDown");
    await page.getByText("速度 0.8x").waitFor();
    await page.keyboard.press("Control+s");
    await page.keyboard.type("Go on.");
    await page.getByText(completed).waitFor();
    await screenshot(page, "speed-dictation");

    assert.deepEqual(spoken.slice(0, 2), [
      { text: "Go on." },
      { text: "Go on.", playback_rate: 0.8 },
    ]);
    const logs = await waitForRows(
      "select sentence_id, audio_count, playback_rate from study_logs order by id",
      1,
    );
    assert.deepEqual(logs, [{ sentence_id: "p1", audio_count: 1, playback_rate: 0.8 }]);
    assert.equal((await storedPreferences()).playbackRate, 0.8);

    await page.reload();
    await startRun(page);
    await page.getByText("速度 0.8x").waitFor();
    await page.getByRole("button", { name: "速くする (Ctrl+↑)" }).click();
    await page.getByText("速度 0.9x").waitFor();
    await page.keyboard.type("Go on.");
    await page.getByText(completed).waitFor();
    const again = await waitForRows(
      "select playback_rate from study_logs where id > 1 order by id",
      1,
    );
    assert.deepEqual(again, [{ playback_rate: 0.9 }]);
    await page.close();
  });

  it("the daily goal saved in the settings survives a reload and shows today's progress", async () => {
    const page = await session.browser.newPage();
    const goalField = page.getByRole("spinbutton", { name: "1日の目標" });
    const save = page.getByRole("button", { name: "Save" });
    await page.goto(new URL("/config", session.devhost.url).href);
    await page.getByRole("heading", { name: "設定" }).waitFor();
    assert.equal(await goalField.inputValue(), "20");

    await goalField.fill("600");
    assert.equal(await save.isDisabled(), true);
    await goalField.fill("3");
    await save.click();
    await page.waitForFunction(
      () => document.querySelector("button:disabled")?.textContent === "Save",
    );
    const before = await storedPreferences();
    assert.equal(before.dailyGoal, 3);

    await page.reload();
    await page.getByRole("heading", { name: "設定" }).waitFor();
    assert.equal(await goalField.inputValue(), "3");

    const [{ done }] = await rows(
      "select count(*) as done from study_logs where " +
        "date(created_at / 1000, 'unixepoch', 'localtime') = date('now', 'localtime')",
    );
    await page.goto(new URL("/stats", session.devhost.url).href);
    await page.getByText(`今日の目標 ${done} / 3`).waitFor();
    const bar = page.getByRole("progressbar", { name: "今日の目標" });
    assert.equal(Number(await bar.getAttribute("aria-valuenow")), Math.min(100, (done / 3) * 100));
    await screenshot(page, "goal-stats");
    await page.close();
  });
});
