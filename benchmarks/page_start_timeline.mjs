// Where the page's start goes: headless Chromium (as in the browser tests)
// opens the devhost's first screen with a performance trace running, several
// times, and prints for each load a timeline in milliseconds from the
// navigation's start: the document, every script and style sheet fetched
// (with its size), the time the main thread spent compiling and running
// script, the bridge calls (from request to answer), the first paint and
// first contentful paint, and the moment the version badge (the first
// screen's last piece) is shown. Prints figures; asserts nothing.
//
//   BUILD=build node benchmarks/page_start_timeline.mjs [loads] [--speech system]
// (playwright-core comes from e2e/node_modules: run `npm ci` in e2e/ first)
import { createRequire } from "node:module";
import { chromiumPath } from "../e2e/support/browser.mjs";
import { startDevhost } from "../e2e/support/devhost.mjs";

// playwright-core as the browser tests have it installed.
const { chromium } = createRequire(
  new URL("../e2e/package.json", import.meta.url),
)("playwright-core");

const args = process.argv.slice(2);
const speechAt = args.indexOf("--speech");
const speech = speechAt >= 0 ? args.splice(speechAt, 2)[1] : "fake";
const loads = Number(args[0] ?? 3);

const categories = [
  "devtools.timeline",
  "disabled-by-default-devtools.timeline",
  "v8",
  "v8.execute",
  "loading",
  "blink.user_timing",
];

// Complete events ("X") of the renderer's main thread, by name, summed.
function mainThreadTotals(events, mainThread) {
  const totals = new Map();
  for (const e of events) {
    if (e.ph !== "X" || e.tid !== mainThread || !e.dur) continue;
    totals.set(e.name, (totals.get(e.name) ?? 0) + e.dur / 1000);
  }
  return totals;
}

// The events of the renderer that loaded `url`, on its clock.
function timeline(allEvents, url) {
  const navigation = allEvents.find(
    (e) =>
      e.name === "navigationStart" &&
      e.args?.data?.documentLoaderURL?.startsWith(url),
  );
  const events = allEvents.filter((e) => e.pid === navigation.pid);
  const origin = navigation.ts;
  const short = (address) => {
    const parsed = new URL(address);
    return parsed.protocol === "data:" ? "data: URL" : parsed.pathname;
  };
  const at = (ts) => ((ts - origin) / 1000).toFixed(0).padStart(5);
  const rows = [];
  const requests = new Map();
  for (const e of events) {
    const data = e.args?.data;
    if (e.name === "ResourceSendRequest")
      requests.set(data.requestId, { url: data.url, start: e.ts });
    if (e.name === "ResourceFinish" && requests.has(data.requestId)) {
      const request = requests.get(data.requestId);
      const name = short(request.url);
      const size = data.encodedDataLength
        ? ` ${(data.encodedDataLength / 1024).toFixed(1)} kB`
        : "";
      rows.push([
        request.start,
        `${at(request.start)} -${at(e.ts)}  fetch ${name}${size}`,
      ]);
    }
    if (
      [
        "firstPaint",
        "firstContentfulPaint",
        "largestContentfulPaint::Candidate",
      ].includes(e.name)
    ) {
      rows.push([e.ts, `${at(e.ts)}         ${e.name}`]);
    }
    if (
      e.name === "EvaluateScript" ||
      e.name === "v8.compileModule" ||
      e.name === "v8.evaluateModule"
    ) {
      const url = data?.url ?? e.args?.fileName ?? "";
      const name = url ? short(url) : "";
      rows.push([
        e.ts,
        `${at(e.ts)} -${at(e.ts + (e.dur ?? 0))}  ${e.name} ${name}`,
      ]);
    }
  }
  rows.sort((a, b) => a[0] - b[0]);
  const totals = mainThreadTotals(events, navigation.tid);
  const top = [...totals.entries()]
    .filter(([name]) =>
      /^(v8\.|EvaluateScript|FunctionCall|ParseHTML|Layout|Paint|UpdateLayoutTree|ParseAuthorStyleSheet|TimerFire|RunMicrotasks|v8\.compile)/.test(
        name,
      ),
    )
    .sort((a, b) => b[1] - a[1])
    .slice(0, 10)
    .map(([name, ms]) => `${name} ${ms.toFixed(0)} ms`);
  return { rows: rows.map((r) => r[1]), top };
}

const devhost = await startDevhost(
  speech === "fake" ? [] : ["--speech", speech],
);
const browser = await chromium.launch({
  executablePath: chromiumPath,
  headless: true,
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
  ],
});
try {
  for (let load = 1; load <= loads; load++) {
    const context = await browser.newContext({
      viewport: { width: 1000, height: 770 },
      locale: "ja-JP",
    });
    const page = await context.newPage();
    // The version badge is the first screen's last piece: once it is in, the
    // page stays as it is.
    await page.addInitScript(() => {
      new MutationObserver((_changes, observer) => {
        if (!document.querySelector("[data-testid=version-badge]")) return;
        window.__badgeShownAt = performance.now();
        observer.disconnect();
      }).observe(document, { subtree: true, childList: true });
    });
    await browser.startTracing(page, { categories });
    await page.goto(devhost.url);
    await page.getByTestId("version-badge").waitFor();
    await page.waitForTimeout(300);
    const badgeShownAt = await page.evaluate(() => window.__badgeShownAt);
    const trace = JSON.parse((await browser.stopTracing()).toString());
    const { rows, top } = timeline(trace.traceEvents, devhost.url);
    console.log(`load ${load}${load === 1 ? " (empty cache)" : ""}:`);
    for (const row of rows) console.log(`  ${row}`);
    console.log(
      `  ${badgeShownAt.toFixed(0).padStart(5)}         version badge shown`,
    );
    console.log(`  main thread totals: ${top.join(", ")}`);
    await context.close();
  }
} finally {
  await browser.close();
  await devhost.stop();
}
