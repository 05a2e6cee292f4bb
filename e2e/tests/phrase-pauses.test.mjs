// Pauses between phrases and the stuck phrase against the real native half:
// the switch and its key reach the speech requests, the study record and the
// preferences; the phrase at the typed position is spoken alone and counted
// as one replay; with the switch off the requests are the plain ones.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { describe, it } from "node:test";
import { screenshot } from "../support/browser.mjs";
import { sessionRows } from "../support/rows.mjs";
import { devhostSession } from "../support/session.mjs";

const session = devhostSession();

const sentence = "I went to the station, and then I took the train.";
const libraryText = `title: Phrase drill
description: One long sentence
sentence_infos:
  - id: q1
    text: ${sentence}
    translation: 駅に行って、それから電車に乗った。
`;

const { waitForRows } = sessionRows(session);
const completed = "よくできました！エンターキーを押して次の文章に進みましょう";

describe("pauses between phrases", () => {
  it("the switch, its key and the phrase replay reach the requests and the record", async () => {
    const library = path.join(session.devhost.home, "quillora");
    await mkdir(library, { recursive: true });
    await writeFile(path.join(library, "phrases.quillora.yaml"), libraryText);
    const page = await session.browser.newPage();
    const spoken = [];
    page.on("request", (request) => {
      if (new URL(request.url()).pathname === "/__bridge/speak")
        spoken.push(request.postDataJSON().req);
    });

    await page.goto(new URL("/local_library", session.devhost.url).href);
    await page.getByText("Phrase drill", { exact: true }).click();
    await page.getByRole("button", { name: "先頭から順にすべて (1)" }).click();
    const toggle = page.getByRole("switch", { name: "区切って聞く" });
    await toggle.waitFor();
    assert.equal(await toggle.isChecked(), false);

    await page.keyboard.press("Control+p");
    await page.waitForFunction(() => document.querySelector("input[role=switch]")?.checked);
    await page.keyboard.press("Control+s");
    await page.keyboard.type("I went to the ");
    await page.keyboard.press("Control+Shift+S");
    await page.getByRole("button", { name: "ここを聞く (Ctrl+Shift+s)" }).waitFor();
    await screenshot(page, "phrase-pauses-dictation");
    await page.keyboard.type("station, and then I took the train.");
    await page.getByText(completed).waitFor();

    await page.waitForFunction(() => true);
    assert.deepEqual(spoken.slice(0, 3), [
      { text: sentence },
      { text: sentence, phrase_pauses: true },
      { text: "station,", phrase_pauses: true },
    ]);
    const logs = await waitForRows(
      "select sentence_id, audio_count, phrase_pauses from study_logs where sentence_id = 'q1'",
      1,
    );
    assert.deepEqual(logs, [{ sentence_id: "q1", audio_count: 2, phrase_pauses: 1 }]);
    const stored = await session.devhost.call("load_preferences", { req: {} });
    assert.equal(stored.body.preferences.phrasePauses, true);

    // Off again by a click: the next request is the plain one.
    await toggle.click();
    await page.waitForFunction(() => !document.querySelector("input[role=switch]")?.checked);
    await page.keyboard.press("Control+s");
    await page.waitForFunction(() => true);
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.deepEqual(spoken.at(-1), { text: sentence });
    await page.close();
  });
});
