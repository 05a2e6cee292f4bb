// The due list of one library as the start panel computes it: 2,000
// sentences and 20,000 study records (ten a sentence over ten months, graded from
// their hints, replays and pace), run in headless Chromium (as in the browser
// tests) on the interface's own schedule code, bundled by Vite. Prints three
// figures: the first computation of a fresh page (cold: every record fed to
// the scheduler), a computation again with the same records (as when a screen
// is shown again), and one with a new record of one sentence (as after a
// finished sentence); asserts nothing.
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

// In the page: the library, its records oldest first, and the timings of
// the first computation, then of `runs` with the same records, then of
// `runs` each with one more record.
function measure({ runs }) {
  const sentences = Array.from({ length: 2000 }, (_, i) => ({
    id: `s${i}`,
    text: `This is practice sentence number ${i} of the benchmark library.`,
    translation: "",
  }));
  const start = Date.UTC(2025, 0, 1);
  const hour = 60 * 60 * 1000;
  const record = (i) => ({
    sentenceId: `s${i % 2000}`,
    hintCount: i % 7 === 0 ? 3 : 0,
    audioCount: i % 5 === 0 ? 1 : i % 11 === 0 ? 2 : 0,
    durationMs: 8000 + (i % 13) * 2000,
    createdAt: start + Math.floor(i * 0.36 * hour),
  });
  let records = Array.from({ length: 20000 }, (_, i) => record(i));
  const now = start + 730 * 24 * hour;
  let due = 0;
  const time = () => {
    const begin = performance.now();
    due = window.review.dueSentences(sentences, records, now).length;
    return performance.now() - begin;
  };
  const cold = time();
  const same = Array.from({ length: runs }, time);
  const grown = Array.from({ length: runs }, (_, run) => {
    records = [...records, record(records.length + run * 7)];
    return time();
  });
  return { cold, same, grown, due };
}

function spread(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q) =>
    sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${at(0.5).toFixed(1)} ms, p90 ${at(0.9).toFixed(1)} ms, max ${sorted.at(-1).toFixed(1)} ms`;
}

const code = await bundleSchedule();
const browser = await launchBrowser();
try {
  // A fresh page for each cold figure, so that nothing is kept from before.
  const results = [];
  for (let page = 0; page < 5; page++) {
    const tab = await browser.newPage();
    await tab.addScriptTag({ content: code });
    results.push(await tab.evaluate(measure, { runs }));
    await tab.close();
  }
  console.log(
    `due list of 2,000 sentences from 20,000 records in Chromium (${results[0].due} due)`,
  );
  console.log(
    `  first (cold), 5 fresh pages: ${spread(results.map((r) => r.cold))}`,
  );
  console.log(
    `  same records again, ${runs * 5}: ${spread(results.flatMap((r) => r.same))}`,
  );
  console.log(
    `  one record more, ${runs * 5}: ${spread(results.flatMap((r) => r.grown))}`,
  );
} finally {
  await browser.close();
}
