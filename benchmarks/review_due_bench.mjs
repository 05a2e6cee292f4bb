// The due list of one library as the start panel computes it: 2,000
// sentences and 20,000 study records (ten a sentence over ten months, graded from
// their hints, replays and pace), run in headless Chromium (as in the browser
// tests) on the interface's own schedule code, bundled by Vite. Prints the
// cold first computation and the spread of the following ones; asserts
// nothing.
//
//   node benchmarks/review_due_bench.mjs [runs]
// (vite comes from ui/node_modules and playwright-core from e2e/node_modules:
// run `npm ci` in both first)
import path from "node:path";
import { build } from "../ui/node_modules/vite/dist/node/index.js";
import { launchBrowser } from "../e2e/support/browser.mjs";

const runs = Number(process.argv[2] ?? 20);
const ui = path.resolve(import.meta.dirname, "..", "ui");

async function bundleSchedule() {
  const output = await build({
    root: ui,
    configFile: false,
    logLevel: "silent",
    build: {
      write: false,
      minify: true,
      lib: {
        entry: path.join(ui, "src/review/schedule.ts"),
        formats: ["iife"],
        name: "review",
      },
    },
  });
  return output[0].output[0].code;
}

// In the page: the library, its records oldest first, and the timings.
function measure({ runs }) {
  const sentences = Array.from({ length: 2000 }, (_, i) => ({
    id: `s${i}`,
    text: `This is practice sentence number ${i} of the benchmark library.`,
    translation: "",
  }));
  const start = Date.UTC(2025, 0, 1);
  const hour = 60 * 60 * 1000;
  const records = Array.from({ length: 20000 }, (_, i) => ({
    sentenceId: `s${i % 2000}`,
    hintCount: i % 7 === 0 ? 3 : 0,
    audioCount: i % 5 === 0 ? 1 : i % 11 === 0 ? 2 : 0,
    durationMs: 8000 + (i % 13) * 2000,
    createdAt: start + Math.floor(i * 0.36 * hour),
  }));
  const now = start + 730 * 24 * hour;
  const times = [];
  let due = 0;
  for (let run = 0; run < runs; run++) {
    const begin = performance.now();
    due = window.review.dueSentences(sentences, records, now).length;
    times.push(performance.now() - begin);
  }
  return { times, due };
}

const code = await bundleSchedule();
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.addScriptTag({ content: code });
  const { times, due } = await page.evaluate(measure, { runs });
  const warm = times.slice(1).sort((a, b) => a - b);
  const at = (q) =>
    warm[Math.min(warm.length - 1, Math.floor(q * warm.length))];
  console.log(
    `due list of 2,000 sentences from 20,000 records in Chromium (${due} due)`,
  );
  console.log(`  first (cold):  ${times[0].toFixed(1)} ms`);
  console.log(
    `  next ${warm.length}: median ${at(0.5).toFixed(1)} ms, p90 ${at(0.9).toFixed(1)} ms, max ${warm.at(-1).toFixed(1)} ms`,
  );
} finally {
  await browser.close();
}
