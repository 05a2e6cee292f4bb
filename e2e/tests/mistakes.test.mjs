// Mistakes counted in a practice run against the real native half: the study
// record holds them with their positions, and the end panel and the
// statistics show them.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { describe, it } from "node:test";
import { screenshot } from "../support/browser.mjs";
import { sessionRows } from "../support/rows.mjs";
import { devhostSession } from "../support/session.mjs";

const session = devhostSession();

const libraryText = `title: Mistake drill
description: Two short sentences
sentence_infos:
  - id: m1
    text: Go home.
    translation: 家に帰って。
  - id: m2
    text: Yes.
    translation: はい。
`;

const { rows, waitForRows } = sessionRows(session);

describe("mistakes", () => {
  it("records two wrong keys with their positions and shows them at the end and in the statistics", async () => {
    const library = path.join(session.devhost.home, "quillora");
    await mkdir(library, { recursive: true });
    await writeFile(path.join(library, "short.quillora.yaml"), libraryText);
    const page = await session.browser.newPage();
    await page.goto(new URL("/local_library", session.devhost.url).href);
    await page.getByText("Mistake drill", { exact: true }).click();
    await page.getByRole("button", { name: "先頭から順にすべて (1)" }).click();

    await page.keyboard.type("Go");
    await page.keyboard.press(".");
    await page.getByText("ミス 1").waitFor();
    await page.keyboard.press("x"); // ignored while wrong
    await page.keyboard.press("Backspace");
    await page.keyboard.type(" h");
    await page.keyboard.press("O");
    await page.getByText("ミス 2").waitFor();
    await screenshot(page, "mistakes-dictation");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("ome.");
    await page.keyboard.press("Enter");
    await page.getByText("ミス 0").waitFor();
    await page.keyboard.type("Yes.");
    await page.keyboard.press("Enter");

    await page.getByText("今回のミス").waitFor();
    await page.getByText("ミス 2").waitFor();
    await screenshot(page, "mistakes-end");
    const logs = await waitForRows(
      "select sentence_id, mistake_count, playback_rate from study_logs order by id",
      2,
    );
    assert.deepEqual(logs, [
      { sentence_id: "m1", mistake_count: 2, playback_rate: 1.0 },
      { sentence_id: "m2", mistake_count: 0, playback_rate: 1.0 },
    ]);
    assert.deepEqual(
      await rows(
        "select l.sentence_id, m.position, m.expected, m.typed from study_log_mistakes m " +
          "join study_logs l on l.id = m.study_log_id order by m.id",
      ),
      [
        { sentence_id: "m1", position: 2, expected: " ", typed: "." },
        { sentence_id: "m1", position: 4, expected: "o", typed: "O" },
      ],
    );

    await page.keyboard.press("s");
    await page.waitForURL((url) => url.pathname === "/stats");
    const total = page.getByText("ミスの数").locator("..").locator("h1");
    await page.getByText("直近のミスの数").waitFor();
    await total.filter({ hasText: /^2$/ }).waitFor();
    await screenshot(page, "mistakes-stats");
    await page.close();
  });
});
