// Key press to painted answer line, for a 300-character sentence, against a
// plain text input on the same page: headless Chromium (as in the browser
// tests) on the devhost with the built interface. For each key the page
// notes the key event's time stamp and the moment after the next frame has
// been drawn (a task posted from that frame's animation callback), after
// checking that the frame carries the key's change. Prints figures; asserts
// nothing.
//
//   BUILD=build node benchmarks/answer_line_latency_bench.mjs [keys]
// (playwright-core comes from e2e/node_modules: run `npm ci` in e2e/ first)
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { launchBrowser } from "../e2e/support/browser.mjs";
import { startDevhost } from "../e2e/support/devhost.mjs";

const words =
  "The quick brown fox jumps over the lazy dog while seven wizards quietly hex my jolly box.";
// 299 characters of words and spaces, and a full stop.
const sentence =
  Array.from({ length: 4 }, () => words)
    .join(" ")
    .slice(0, 299) + ".";
const keys = Math.min(Number(process.argv[2] ?? 299), sentence.length - 1);

// Installed in the page: one sample per key event, taken once the frame
// that follows it has been drawn and holds `changed()`.
function installProbe() {
  window.__samples = [];
  window.__probe = { changed: () => true };
  let dispatched = 0;
  let script = 0;
  window.addEventListener(
    "keydown",
    (event) => {
      const pressed = event.timeStamp;
      dispatched = performance.now();
      script = 0;
      requestAnimationFrame(() => {
        const drawn = window.__probe.changed();
        const afterFrame = new MessageChannel();
        afterFrame.port1.onmessage = () => {
          const ms = performance.now() - pressed;
          window.__samples.push({ ms, script, drawn });
        };
        afterFrame.port2.postMessage(null);
      });
    },
    { capture: true },
  );
  // Last on the way back up: a microtask queued here runs after the page's
  // handlers and the re-render they scheduled, so this is the script time
  // the key cost (the plain input stops its keys before they get here).
  window.addEventListener("keydown", () =>
    queueMicrotask(() => (script = performance.now() - dispatched)),
  );
}

function summary(samples, field = "ms") {
  const ms = samples.map((s) => s[field]).sort((a, b) => a - b);
  const at = (q) => ms[Math.min(ms.length - 1, Math.floor(q * ms.length))];
  const mean = ms.reduce((a, b) => a + b, 0) / ms.length;
  const missed = samples.filter((s) => !s.drawn).length;
  return { mean, median: at(0.5), p95: at(0.95), max: ms.at(-1), missed };
}

async function typeMeasured(page, text) {
  await page.evaluate(() => (window.__samples = []));
  for (const [i, char] of [...text].entries()) {
    await page.keyboard.press(char === " " ? "Space" : char);
    await page.waitForFunction((n) => window.__samples.length === n, i + 1, {
      polling: "raf",
    });
  }
  return page.evaluate(() => window.__samples);
}

const devhost = await startDevhost();
const browser = await launchBrowser();
try {
  const library = path.join(devhost.home, "quillora");
  await mkdir(library, { recursive: true });
  await writeFile(
    path.join(library, "bench.quillora.yaml"),
    `title: Bench\ndescription: ''\nsentence_infos:\n  - id: long\n    text: '${sentence}'\n    translation: 長い文\n`,
  );
  const page = await browser.newPage();
  const search = new URLSearchParams({
    path: path.join(library, "bench.quillora.yaml"),
  });
  await page.goto(new URL(`/dictation?${search}`, devhost.url).href);
  await page.getByRole("button", { name: "先頭から順にすべて (1)" }).click();
  await page.getByTestId("answer-line").waitFor();
  await page.evaluate(installProbe);

  // The plain input sits on the same page, under the running dictation; it
  // keeps its keys from the dictation's document-wide handler.
  await page.evaluate(() => {
    const input = document.createElement("input");
    input.id = "plain";
    input.style.cssText =
      "position:fixed;top:0;left:80px;width:900px;font:30px 'Roboto Mono'";
    input.addEventListener("keydown", (event) => event.stopPropagation());
    document.body.append(input);
  });

  const typed = sentence.slice(0, keys);
  await page.evaluate(() => {
    window.__probe.changed = () =>
      document.querySelectorAll("[data-testid=answer-line] > .correct")
        .length === window.__expected;
  });
  await page.evaluate(() => (window.__expected = 0));
  // Each answer-line sample checks that the frame shows one more green character.
  await page.evaluate(() => {
    window.addEventListener("keydown", () => window.__expected++, {
      capture: true,
    });
  });
  const answerSamples = await typeMeasured(page, typed);

  await page.evaluate(() => {
    const input = document.getElementById("plain");
    window.__probe.changed = () => input.value.length === window.__expected;
    window.__expected = 0;
    input.focus();
  });
  const inputSamples = await typeMeasured(page, typed);

  const answer = summary(answerSamples);
  const input = summary(inputSamples);
  const row = (name, s) =>
    `${name.padEnd(12)} mean ${s.mean.toFixed(2)}  median ${s.median.toFixed(2)}  p95 ${s.p95.toFixed(2)}  max ${s.max.toFixed(2)}  frames without the change ${s.missed}`;
  console.log(
    `key press to painted frame, ms, ${keys} keys of a ${sentence.length}-character sentence`,
  );
  console.log(row("answer line", answer));
  console.log(row("plain input", input));
  console.log(
    "script time of the answer line's keys (handlers, re-render, commit), ms",
  );
  console.log(row("answer line", summary(answerSamples, "script")));
  console.log(
    `answer line / plain input (median): ${(answer.median / input.median).toFixed(2)}`,
  );
} finally {
  await browser.close();
  await devhost.stop();
}
