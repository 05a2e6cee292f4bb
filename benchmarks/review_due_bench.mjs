// The due list of one library as the interface computes it at a start: 2,000
// sentences and 20,000 study records (ten a sentence over ten months, graded
// every way), run in headless Chromium (as in the browser tests) on the
// interface's own schedule code, bundled by Vite as a module with the
// schedule's worker beside it (the computing runs there, the page's thread
// only hands over the records and takes the due times). Each round opens fresh
// pages of one origin, so that the page's local storage (where the
// scheduler's cards are kept from one start of the window to the next)
// carries over from one page to the next as it does from one start to the
// next. A computation is timed from the study log's answers as the bridge
// hands them over (JSON text, parsed and converted in the page) to the due
// times, each answer arriving in a task of its own; the database's own work
// is native and not timed here. Prints:
// - the first computation of a page with nothing kept (every record read and
//   fed to the scheduler), the longest task of the page's thread during it
//   (the widest gap of a message the page keeps sending itself; and, from a
//   trace of the page, that task's processor time, which the machine's other
//   work hardly changes, with the longest task of the worker), and the time
//   to write the cards it made (done shortly after the computation, off its
//   path) with the size written;
// - the reading of the kept cards, which the interface does at its start
//   while the log is read, and the first computation of a page with the
//   cards kept by the one before: with the same log (a usual start: only the
//   log's signature is read), with 50 records added since (those alone are
//   read), and with an earlier record changed (every record is read again,
//   the kept cards checked against them);
// - computations again in the same page, with the same log (as when a screen
//   is shown again) and each with one record more (as after a finished
//   sentence).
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

// The schedule code as a module, with the schedule's worker beside it:
// every file by its path below the origin.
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
        formats: ["es"],
        fileName: "review",
      },
    },
  });
  const files = new Map();
  for (const file of output[0].output) {
    files.set(
      `/${file.fileName}`,
      file.type === "chunk" ? file.code : file.source,
    );
  }
  return files;
}

// In the page (see review_due_page.ts).
const firstComputation = (options) => window.review.firstComputation(options);
const recomputations = (options) => window.review.recomputations(options);

function spread(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q) =>
    sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${at(0.5).toFixed(1)} ms, p90 ${at(0.9).toFixed(1)} ms, max ${sorted.at(-1).toFixed(1)} ms`;
}

const files = await bundleSchedule();
const browser = await launchBrowser();

// A fresh page of the benchmark's origin with the schedule code loaded.
async function openPage() {
  const tab = await browser.newPage();
  await tab.route(`${origin}/**`, (route) => {
    const { pathname } = new URL(route.request().url());
    if (pathname === "/") {
      return route.fulfill({
        contentType: "text/html",
        body:
          "<!doctype html><title>due list</title>" +
          '<script type="module">import * as review from "/review.js"; window.review = review;</script>',
      });
    }
    const body = files.get(pathname);
    if (body === undefined) return route.fulfill({ status: 404, body: "" });
    return route.fulfill({ contentType: "text/javascript", body });
  });
  await tab.goto(`${origin}/`);
  await tab.waitForFunction(() => window.review !== undefined);
  return tab;
}

// Runs `run` in a fresh page under a trace of its tasks, and adds to its
// result the longest task of the page's thread between the marks that bound
// the computation, as the time the thread ran it on a processor (`cpu`):
// the wall time of a task grows with whatever else the machine runs, its
// processor time hardly.
async function tracedInFreshPage(run, argument) {
  const tab = await openPage();
  const trace = await browser.context.newCDPSession(tab);
  const events = [];
  trace.on("Tracing.dataCollected", ({ value }) => events.push(...value));
  try {
    await trace.send("Tracing.start", {
      transferMode: "ReportEvents",
      traceConfig: {
        includedCategories: [
          "toplevel",
          "blink.user_timing",
          "disabled-by-default-devtools.timeline",
        ],
      },
    });
    const result = await tab.evaluate(run, argument);
    const complete = new Promise((resolve) =>
      trace.once("Tracing.tracingComplete", resolve),
    );
    await trace.send("Tracing.end");
    await complete;
    return { ...result, ...longestTraced(events) };
  } finally {
    await tab.close();
  }
}

// The longest task (by processor time, and its wall time) of the page's
// main thread and of its workers between the marks.
function longestTraced(events) {
  const mark = (name) => events.find((event) => event.name === name);
  const begins = mark("computation begins");
  const ends = mark("computation ends");
  if (!begins || !ends) return { cpu: NaN, cpuWall: NaN, workerCpu: NaN };
  const threadName = new Map(
    events
      .filter((event) => event.ph === "M" && event.name === "thread_name")
      .map((event) => [`${event.pid}:${event.tid}`, event.args.name]),
  );
  const longest = (named) => {
    let found = { tdur: NaN, dur: NaN };
    for (const event of events) {
      if (event.ph !== "X" || event.name !== "ThreadControllerImpl::RunTask") {
        if (event.name !== "RunTask" || event.ph !== "X") continue;
      }
      if (event.pid !== begins.pid) continue;
      if (!named(threadName.get(`${event.pid}:${event.tid}`) ?? "")) continue;
      if (event.ts < begins.ts || event.ts > ends.ts) continue;
      if (!(event.tdur <= found.tdur)) found = event;
    }
    return found;
  };
  const page = longest((name) => name === "CrRendererMain");
  const worker = longest((name) => name.startsWith("DedicatedWorker"));
  return {
    cpu: page.tdur / 1000,
    cpuWall: page.dur / 1000,
    workerCpu: worker.tdur / 1000,
  };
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
    coldRows: [],
    coldLongest: [],
    coldCpu: [],
    coldCpuWall: [],
    coldWorkerCpu: [],
    changedRows: [],
    keep: [],
    read: [],
    same: [],
    added: [],
    changed: [],
    again: [],
    grown: [],
  };
  let due = 0;
  let kept = 0;
  for (let round = 0; round < rounds; round++) {
    const cold = await tracedInFreshPage(firstComputation, {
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
    // Last, as it leaves cards of another log behind.
    const changed = await inFreshPage(firstComputation, {
      added: 0,
      forget: false,
      changeFirst: true,
    });
    results.cold.push(cold.first);
    results.coldRows.push(cold.rows);
    results.coldLongest.push(cold.longest);
    results.coldCpu.push(cold.cpu);
    results.coldCpuWall.push(cold.cpuWall);
    results.coldWorkerCpu.push(cold.workerCpu);
    results.changedRows.push(changed.rows);
    results.keep.push(cold.keep);
    results.same.push(same.first);
    results.changed.push(changed.first);
    results.read.push(same.read);
    due = cold.due;
    kept = cold.kept;
  }
  console.log(
    `due list of 2,000 sentences from 20,000 records in Chromium (${due} due), ${rounds} rounds`,
  );
  console.log(
    `  first computation, nothing kept (every record read, every card made from them, once): ${spread(results.cold)}; of which the rows: ${spread(results.coldRows)}`,
  );
  console.log(
    `  longest task of the page's thread during it: ${spread(results.coldLongest)}`,
  );
  console.log(
    `    traced, its processor time: ${spread(results.coldCpu)} (wall: ${spread(results.coldCpuWall)}); the worker's longest, processor time: ${spread(results.coldWorkerCpu)}`,
  );
  console.log(
    `  writing the cards it made (after it, off its path; ${(kept / 1024).toFixed(0)} K characters): ${spread(results.keep)}`,
  );
  console.log(
    `  reading the kept cards (at the page's start, before the records arrive): ${spread(results.read)}`,
  );
  console.log(
    `  first computation, cards kept, same log (a usual start: the signature alone): ${spread(results.same)}`,
  );
  console.log(
    `  first computation, cards kept, 50 records added since (those alone read): ${spread(results.added)}`,
  );
  console.log(
    `  first computation, cards kept, an earlier record changed (every record read, cards checked): ${spread(results.changed)}; of which the rows: ${spread(results.changedRows)}`,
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
