// The due list of one library as the start panel computes it: 2,000
// sentences and 20,000 study records (ten a sentence over ten months, graded
// every way), run in headless Chromium (as in the browser tests) on the
// interface's own schedule code, bundled by Vite. Each round opens fresh
// pages of one origin, so that the page's local storage (where the scheduler's
// cards are kept from one start of the window to the next) carries over from
// one page to the next as it does from one start to the next. Prints:
// - the first computation of a page with nothing kept (cold: every record fed
//   to the scheduler), and the time to write the cards it made (done shortly
//   after the computation, off its path) with the size written;
// - the reading of the kept cards, which the interface does at its start
//   while the records are fetched, and the first computation of a page with
//   the cards kept by the one before, with the same records, and with 50
//   records added since;
// - computations again in the same page, with the same records (as when a
//   screen is shown again) and each with one record more (as after a
//   finished sentence).
// Asserts nothing.
//
//   node benchmarks/review_due_bench.mjs [rounds] [runs]
// (vite comes from ui/node_modules and playwright-core from e2e/node_modules:
// run `npm ci` in both first)
import path from "node:path";
import { build } from "../ui/node_modules/vite/dist/node/index.js";
import { launchBrowser } from "../e2e/support/browser.mjs";

const rounds = Number(process.argv[2] ?? 5);
const runs = Number(process.argv[3] ?? 20);
const origin = "http://review-bench.localhost";

async function bundleSchedule() {
  const output = await build({
    root: path.resolve(import.meta.dirname, "..", "ui"),
    configFile: false,
    logLevel: "silent",
    build: {
      write: false,
      minify: true,
      lib: {
        entry: path.join(import.meta.dirname, "review_due_page.ts"),
        formats: ["iife"],
        name: "review",
      },
    },
  });
  return output[0].output[0].code;
}

// In the page: the reading of the kept cards, then the first computation
// with `added` records after the first 20,000, then the writing of the cards
// it made (if any).
function firstComputation({ added, forget }) {
  const { review } = window;
  if (forget) localStorage.clear();
  // As the interface does at its start, while the records are fetched.
  const beginRead = performance.now();
  review.readScheduledCards();
  const read = performance.now() - beginRead;
  const { sentences, records, now } = review.studyHistory();
  const history = records(20000 + added);
  const begin = performance.now();
  const due = review.dueSentences(sentences, history, now).length;
  const first = performance.now() - begin;
  const beginKeep = performance.now();
  review.keepScheduledCards();
  const keep = performance.now() - beginKeep;
  const kept = localStorage.getItem(review.CARDS_STORAGE_KEY)?.length ?? 0;
  return { first, read, keep, kept, due };
}

// In the page, after a first computation: `runs` computations with the same
// records, then `runs` each with one record more.
function recomputations({ runs, added }) {
  const { sentences, record, records, now } = window.review.studyHistory();
  let history = records(20000 + added);
  const time = () => {
    const begin = performance.now();
    window.review.dueSentences(sentences, history, now);
    return performance.now() - begin;
  };
  const same = Array.from({ length: runs }, time);
  const grown = Array.from({ length: runs }, () => {
    history = [...history, record(history.length)];
    return time();
  });
  return { same, grown };
}

function spread(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q) =>
    sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${at(0.5).toFixed(1)} ms, p90 ${at(0.9).toFixed(1)} ms, max ${sorted.at(-1).toFixed(1)} ms`;
}

const code = await bundleSchedule();
const browser = await launchBrowser();

// A fresh page of the benchmark's origin with the schedule code loaded.
async function openPage() {
  const tab = await browser.newPage();
  await tab.route(`${origin}/`, (route) =>
    route.fulfill({
      contentType: "text/html",
      body: "<!doctype html><title>due list</title>",
    }),
  );
  await tab.goto(`${origin}/`);
  await tab.addScriptTag({ content: code });
  return tab;
}

async function inFreshPage(run, argument) {
  const tab = await openPage();
  try {
    return await tab.evaluate(run, argument);
  } finally {
    await tab.close();
  }
}

try {
  const results = {
    cold: [],
    keep: [],
    read: [],
    same: [],
    added: [],
    again: [],
    grown: [],
  };
  let due = 0;
  let kept = 0;
  for (let round = 0; round < rounds; round++) {
    const cold = await inFreshPage(firstComputation, {
      added: 0,
      forget: true,
    });
    const same = await inFreshPage(firstComputation, {
      added: 0,
      forget: false,
    });
    const tab = await openPage();
    try {
      const added = await tab.evaluate(firstComputation, {
        added: 50,
        forget: false,
      });
      const again = await tab.evaluate(recomputations, { runs, added: 50 });
      results.again.push(...again.same);
      results.grown.push(...again.grown);
      results.added.push(added.first);
    } finally {
      await tab.close();
    }
    results.cold.push(cold.first);
    results.keep.push(cold.keep);
    results.same.push(same.first);
    results.read.push(same.read);
    due = cold.due;
    kept = cold.kept;
  }
  console.log(
    `due list of 2,000 sentences from 20,000 records in Chromium (${due} due), ${rounds} rounds`,
  );
  console.log(
    `  first computation, nothing kept (every card rebuilt from the records, once: a log older than the kept cards): ${spread(results.cold)}`,
  );
  console.log(
    `  writing the cards it made (after it, off its path; ${(kept / 1024).toFixed(0)} K characters): ${spread(results.keep)}`,
  );
  console.log(
    `  reading the kept cards (at the page's start, before the records arrive): ${spread(results.read)}`,
  );
  console.log(
    `  first computation, cards kept, same records (a usual start): ${spread(results.same)}`,
  );
  console.log(
    `  first computation, cards kept, 50 records added since: ${spread(results.added)}`,
  );
  console.log(
    `  computed again in the same page, ${results.again.length}: ${spread(results.again)}`,
  );
  console.log(
    `  one record more each time, ${results.grown.length}: ${spread(results.grown)}`,
  );
} finally {
  await browser.close();
}
