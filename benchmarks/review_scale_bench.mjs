// The review schedule over a five-year study log, tried as a new user would
// (nothing kept by the page: a fresh browser profile), in headless Chromium
// against quillora-devhost. The library folder holds 200 libraries of 100
// sentences; the log holds --records records (1,000,000 by default) spread
// evenly over five years up to now, every library and sentence in turn,
// graded every way, written straight into the devhost's database with the
// sqlite3 tool between two starts of the devhost. For each log, and for an
// empty log as the baseline, --runs times after a first run not counted, a
// fresh browser:
// - opens the home screen (which reads nothing), then clicks the library
//   list in the navigation rail, and times from the click to the list's
//   title (the library folder scanned: the same whatever the log), to the
//   first library card (its figures shown) and to the due counts on the
//   cards;
// - opens the home screen afresh (the kept cards cleared), clicks the
//   statistics screen and times from the click to the totals (学習した回数)
//   and to today's reviews;
// - samples the resident size of every renderer process of the browser
//   every 20 ms (the page's process holds the schedule's worker too) and
//   prints the largest, its growth over the empty log's, and the page's
//   process's peak (VmHWM) at the end.
// Asserts nothing.
//
//   node benchmarks/review_scale_bench.mjs [--records N] [--runs N]
// (build the devhost first: `cmake --build build --target quillora-devhost`;
// playwright-core comes from e2e/node_modules: run `npm ci` in e2e/; BUILD
// names another build folder; needs sqlite3 and chromium, as the browser
// tests do)
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { mkdir, readdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { launchBrowser } from "../e2e/support/browser.mjs";
import { startDevhost } from "../e2e/support/devhost.mjs";

const option = (name, fallback) => {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 ? Number(process.argv[at + 1]) : fallback;
};
const records = option("records", 1_000_000);
const runs = option("runs", 3);
const LIBRARIES = 200;
const SENTENCES = 100;
const YEARS_MS = 5 * 365 * 24 * 60 * 60 * 1000;

const libraryName = (l) => `lib-${String(l).padStart(3, "0")}.quillora.yaml`;

async function writeLibraries(directory) {
  await mkdir(directory, { recursive: true });
  for (let l = 0; l < LIBRARIES; l++) {
    const lines = [
      `title: Library ${l}`,
      "description: generated",
      "sentence_infos:",
    ];
    for (let s = 1; s <= SENTENCES; s++) {
      lines.push(
        `  - id: s${s}`,
        `    text: Sentence ${s} of library ${l}, typed now and then.`,
      );
      lines.push(`    translation: 文${s}`);
    }
    await writeFile(
      path.join(directory, libraryName(l)),
      `${lines.join("\n")}\n`,
    );
  }
}

// The devhost's database below its home (made by its first start).
async function databaseIn(home) {
  const found = [];
  const walk = async (dir) => {
    for (const entry of await readdir(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) await walk(full);
      else if (entry.name === "database.db") found.push(full);
    }
  };
  await walk(home);
  if (found.length !== 1)
    throw new Error(`no single database below ${home}: ${found}`);
  return found[0];
}

// `count` records, the n-th of library n % 200 and its sentence
// (n / 200) % 100 + 1, evenly spread over the five years before now; a
// fifth mostly revealed, a fifth with replays, a fifth slowed, the rest
// typed cleanly at several paces.
function fillLog(database, count) {
  const now = Date.now();
  const sql = `
    pragma journal_mode = wal;
    begin;
    with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < ${count})
    insert into study_logs (file_path, sentence_id, hint_count, audio_count, duration_ms,
                            created_at, mistake_count, playback_rate)
    select 'lib-' || substr('00' || (i % ${LIBRARIES}), -3) || '.quillora.yaml',
           's' || ((i / ${LIBRARIES}) % ${SENTENCES} + 1),
           case when i % 5 = 0 then 40 else 0 end,
           case when i % 5 = 1 then 2 else 0 end,
           4000 + (i % 7) * 5000,
           ${now - YEARS_MS} + cast(i as integer) * ${Math.floor(YEARS_MS / Math.max(count, 1))},
           case when i % 3 = 0 then i % 4 else 0 end,
           case when i % 5 = 2 then 0.8 else 1.0 end
    from n;
    commit;`;
  execFileSync("sqlite3", [database], { input: sql });
}

// Every renderer process of the browser started by this process.
function rendererPids() {
  const children = new Map();
  const commands = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      // The parent's pid follows the command's closing parenthesis and state.
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      children.set(ppid, [...(children.get(ppid) ?? []), Number(name)]);
    } catch {
      // Gone meanwhile.
    }
  }
  const below = [];
  const walk = (pid) => {
    for (const child of children.get(pid) ?? []) {
      below.push(child);
      walk(child);
    }
  };
  walk(process.pid);
  return below.filter((pid) => {
    try {
      if (!commands.has(pid))
        commands.set(pid, readFileSync(`/proc/${pid}/cmdline`, "utf8"));
      return commands.get(pid).includes("--type=renderer");
    } catch {
      return false;
    }
  });
}

async function statusOf(pid, field) {
  try {
    const text = await readFile(`/proc/${pid}/status`, "utf8");
    const match = new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(text);
    return match ? Number(match[1]) * 1024 : 0;
  } catch {
    return 0;
  }
}

// The largest resident size of any renderer while `run` goes on, and the
// largest peak any of them reports at its end.
async function sampledRss(run) {
  let largest = 0;
  let sampling = true;
  // The processes are looked for every 25th sample (a walk of /proc).
  const sampler = (async () => {
    let pids = [];
    for (let i = 0; sampling; i++) {
      if (i % 25 === 0) pids = rendererPids();
      for (const pid of pids)
        largest = Math.max(largest, await statusOf(pid, "VmRSS"));
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  })();
  const result = await run();
  let peak = 0;
  for (const pid of rendererPids())
    peak = Math.max(peak, await statusOf(pid, "VmHWM"));
  sampling = false;
  await sampler;
  return { result, largest, peak };
}

const MiB = (bytes) => `${(bytes / 2 ** 20).toFixed(0)} MiB`;

// One fresh browser: the library list after a click, then the statistics
// screen after a click with the kept cards cleared.
async function oneRun(url) {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    const rail = (to) => page.locator(`a[href="${to}"]`).first();
    return await sampledRss(async () => {
      await page.goto(url);
      await rail("/local_library").waitFor();
      await page.waitForTimeout(1000);
      const clicked = Date.now();
      await rail("/local_library").click();
      await page
        .getByText("ライブラリ一覧")
        .first()
        .waitFor({ timeout: 120_000 });
      const list = Date.now() - clicked;
      await page.getByText("全文章数").first().waitFor({ timeout: 120_000 });
      const cards = Date.now() - clicked;
      await page
        .getByText(/^復習: \d+$/)
        .first()
        .waitFor({ timeout: 600_000 });
      const due = Date.now() - clicked;

      await page.evaluate(() => localStorage.clear());
      await page.goto(url);
      await rail("/local_library").waitFor();
      await page.waitForTimeout(1000);
      const statsClicked = Date.now();
      await rail("/stats").click();
      await page.getByText("学習した回数").waitFor({ timeout: 120_000 });
      const totals = Date.now() - statsClicked;
      await page.getByText("今日の復習").waitFor({ timeout: 600_000 });
      const reviews = Date.now() - statsClicked;
      return { list, cards, due, totals, reviews };
    });
  } finally {
    await browser.close();
  }
}

async function main() {
  const results = [];
  for (const count of [0, records]) {
    // A first start makes the database and the library folder's parent.
    const first = await startDevhost();
    await writeLibraries(path.join(first.home, "quillora"));
    const database = await databaseIn(first.home);
    const started = Date.now();
    if (count > 0) fillLog(database, count);
    const filled = Date.now() - started;
    const url = first.url;
    // A first run, not counted, reads the libraries and the log into the
    // system's caches and has the browser compile the page.
    await oneRun(url);
    const rows = [];
    for (let r = 0; r < runs; r++) rows.push(await oneRun(url));
    await first.stop();
    results.push({ count, filled, rows });
  }
  const baseline = Math.max(...results[0].rows.map((row) => row.largest));
  for (const { count, filled, rows } of results) {
    console.log(
      `${count.toLocaleString("en")} records${count ? ` (written in ${filled} ms)` : ""}:`,
    );
    for (const { result, largest, peak } of rows) {
      console.log(
        `  list title ${result.list} ms, library cards ${result.cards} ms, due counts ${result.due} ms; ` +
          `statistics totals ${result.totals} ms, today's reviews ${result.reviews} ms; ` +
          `renderer largest ${MiB(largest)} (+${MiB(largest - baseline)} over the empty log), ` +
          `peak ${MiB(peak)}`,
      );
    }
  }
}

await main();
