// One review of a card, 1,000,000 times: through ts-fsrs's scheduler
// (`fsrs().next(card, new Date(at), grade).card`, as the review schedule fed
// every record to it before) and through the interface's nextCard, which
// gives the same cards. The reviews are 2,000 sentences' histories of 500
// each, made up front from a fixed seed: most near the card's due time, some
// again within the minute or the day, some after a long pause; graded Good
// mostly, and Again, Hard and Easy as well. Each card is fed its own output,
// as the schedule does. Runs the interface's own code, bundled by Vite, in
// Node; ts-fsrs from ui/node_modules. Prints the median time over rounds of
// each, per step, and their ratio; and whether the last cards of both agree.
// Asserts nothing.
//
//   node benchmarks/scheduler_step_bench.mjs [rounds]
// (vite and ts-fsrs come from ui/node_modules: run `npm ci` in ui first)
import path from "node:path";
import { build } from "../ui/node_modules/vite/dist/node/index.js";
import {
  createEmptyCard,
  fsrs,
} from "../ui/node_modules/ts-fsrs/dist/index.mjs";

const rounds = Number(process.argv[2] ?? 5);
const SENTENCES = 2_000;
const REVIEWS = 500;
const SECOND = 1000;
const MINUTE = 60 * SECOND;
const DAY = 24 * 60 * MINUTE;

async function bundle() {
  const output = await build({
    root: path.resolve(import.meta.dirname, "..", "ui"),
    configFile: false,
    logLevel: "silent",
    build: {
      write: false,
      minify: true,
      lib: {
        entry: path.resolve(
          import.meta.dirname,
          "..",
          "ui",
          "src",
          "review",
          "nextCard.ts",
        ),
        formats: ["es"],
        fileName: "nextCard",
      },
    },
  });
  const chunk = output[0].output.find((c) => c.type === "chunk" && c.isEntry);
  return import(
    `data:text/javascript;base64,${Buffer.from(chunk.code).toString("base64")}`
  );
}

// The reviews of every sentence: the time and grade of each, the time
// following the scheduler's own due times (worked out here once).
function histories() {
  let seed = 2026;
  const random = () =>
    (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const scheduler = fsrs();
  const at = new Float64Array(SENTENCES * REVIEWS);
  const grade = new Uint8Array(SENTENCES * REVIEWS);
  const firstAt = new Float64Array(SENTENCES);
  for (let s = 0; s < SENTENCES; s++) {
    let time = Date.UTC(2021, 0, 1) + Math.floor(random() * 365 * DAY);
    firstAt[s] = time;
    let card = createEmptyCard(new Date(time));
    for (let r = 0; r < REVIEWS; r++) {
      const i = s * REVIEWS + r;
      const roll = random();
      if (r > 0) {
        const due = card.due.getTime();
        if (roll < 0.1) time += Math.floor(random() * MINUTE);
        else if (roll < 0.2) time += Math.floor(random() * DAY);
        else if (roll < 0.25) time += Math.floor(random() * 3 * 365 * DAY);
        else time = Math.max(time, due + Math.floor((random() - 0.3) * DAY));
      }
      const g = random();
      grade[i] = g < 0.1 ? 1 : g < 0.25 ? 2 : g < 0.9 ? 3 : 4;
      at[i] = time;
      card = scheduler.next(card, new Date(time), grade[i]).card;
    }
  }
  return { at, grade, firstAt };
}

// Feeds every sentence's reviews through `step`; the last card of each.
function run(step, { at, grade, firstAt }) {
  const last = new Array(SENTENCES);
  for (let s = 0; s < SENTENCES; s++) {
    let card = createEmptyCard(new Date(firstAt[s]));
    for (let i = s * REVIEWS, end = i + REVIEWS; i < end; i++)
      card = step(card, at[i], grade[i]);
    last[s] = card;
  }
  return last;
}

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const { nextCard } = await bundle();
const reviews = histories();
const scheduler = fsrs();
const steps = {
  "ts-fsrs next()": (card, at, grade) =>
    scheduler.next(card, new Date(at), grade).card,
  nextCard: nextCard,
};
const times = { "ts-fsrs next()": [], nextCard: [] };
const lastCards = {};
for (let round = 0; round < rounds; round++) {
  for (const [name, step] of Object.entries(steps)) {
    const started = performance.now();
    lastCards[name] = run(step, reviews);
    times[name].push(performance.now() - started);
  }
}

const total = SENTENCES * REVIEWS;
const library = median(times["ts-fsrs next()"]);
const ours = median(times.nextCard);
const line = (name, ms) =>
  `${name.padEnd(16)} ${ms.toFixed(0).padStart(6)} ms in all, ${((ms * 1000) / total).toFixed(3)} µs a step`;
console.log(
  `${total.toLocaleString("en")} steps (${SENTENCES} sentences × ${REVIEWS} reviews), ${rounds} rounds (median)`,
);
console.log(line("ts-fsrs next()", library));
console.log(line("nextCard", ours));
console.log(`ratio            ${(library / ours).toFixed(1)}x`);
const fields = (card) =>
  JSON.stringify(Object.entries(card).sort(([a], [b]) => (a < b ? -1 : 1)));
const same = lastCards.nextCard.every(
  (card, s) => fields(card) === fields(lastCards["ts-fsrs next()"][s]),
);
console.log(`last cards of every sentence the same: ${same ? "yes" : "NO"}`);
