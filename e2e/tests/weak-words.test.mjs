// Weak words against the real native half: study records with mistakes,
// inserted with earlier dates, make the statistics screen list the words
// mistyped in the last thirty days with their counts; a click on one looks
// it up in the dictionary.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { before, describe, it } from "node:test";
import { screenshot } from "../support/browser.mjs";
import { devhostSession } from "../support/session.mjs";

const session = devhostSession();
const fileName = "weak.quillora.yaml";
const libraryYaml = `title: Weak words
description: Two sentences typed with mistakes
sentence_infos:
  - id: w1
    text: The weather is nice today.
    translation: 今日はいい天気です。
  - id: w2
    text: Nice weather, isn't it?
    translation: いい天気ですね。
`;

const day = 24 * 60 * 60 * 1000;

// A finished sentence `daysAgo` days ago with mistakes at `positions`.
async function record(sentenceId, daysAgo, positions) {
  const answer = await session.devhost.call("insert_study_log", {
    req: {
      file_path: path.join(session.devhost.home, "quillora", fileName),
      sentence_id: sentenceId,
      audio_count: 0,
      hint_count: 0,
      duration_ms: 9_000,
      created_at: Date.now() - daysAgo * day,
      mistakes: positions.map((position) => ({ position, expected: "e", typed: "x" })),
    },
  });
  assert.equal(answer.status, 200, JSON.stringify(answer.body));
}

describe("weak words", () => {
  before(async () => {
    const directory = path.join(session.devhost.home, "quillora");
    await mkdir(directory);
    await writeFile(path.join(directory, fileName), libraryYaml);
    // "The weather is nice today.": weather 4-10, nice 15-18, today 20-24.
    // "Nice weather, isn't it?": Nice 0-3, weather 5-11, isn't 14-18.
    // Ties are listed in the order of their first mistake.
    await record("w1", 2, [5, 9, 16, 11]); // weather twice, nice, a space
    await record("w2", 5, [6, 14]); // weather, isn't
    await record("w1", 29, [4]); // weather, on the first of the thirty days
    await record("w1", 31, [21, 22]); // today, too long ago
    await record("w2", 1, []); // no mistakes
  });

  it("lists the words mistyped in the last thirty days and looks one up on a click", async () => {
    const page = await session.browser.newPage();
    const lookedUp = [];
    // The look-up is answered here: the devhost would start the desktop's
    // dictionary opener.
    await page.route("**/__bridge/search_in_dictionary", (route) => {
      lookedUp.push(route.request().postDataJSON().req.text);
      return route.fulfill({ status: 200, contentType: "application/json", body: "null" });
    });
    await page.goto(new URL("/stats", session.devhost.url).href);

    const list = page.getByRole("list", { name: "weak words" });
    await list.getByRole("listitem").first().waitFor();
    assert.deepEqual(await list.getByRole("listitem").allTextContents(), [
      "weather 3",
      "isn't 1",
      "nice 1",
    ]);
    await page.getByText("苦手な単語").waitFor();
    await screenshot(page, "weak-words-statistics");

    await list.getByRole("button", { name: "nice 1" }).click();
    await waitFor(() => lookedUp.length === 1);
    assert.deepEqual(lookedUp, ["nice"]);
  });
});

async function waitFor(condition) {
  for (let i = 0; i < 50 && !condition(); i++) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
