// One review of a card, 1,000,000 times: through ts-fsrs's scheduler
// (`next(card, new Date(at), grade).card`), both as it comes (`fsrs()`) and
// as the review schedule fed every record to it before (a constant seed, as
// fuzz is off, and the learning steps worked out once for each state and
// step), and through the interface's nextCard, which gives the same cards.
// The reviews are 2,000 sentences' histories of 500 each, made up front from
// a fixed seed: most near the card's due time, some again within the minute
// or the day, some after a long pause; graded Good mostly, and Again, Hard
// and Easy as well. Each card is fed its own output, as the schedule does.
// Runs the interface's own code, bundled by Vite, in Node; ts-fsrs from
// ui/node_modules. Prints the median time over rounds of each, per step, the
// ratio of each scheduler's to nextCard's, and whether the last cards of all
// agree. Asserts nothing.
//
//   node benchmarks/scheduler_step_bench.mjs [rounds]
// (vite and ts-fsrs come from ui/node_modules: run `npm ci` in ui first)
import path from "node:path";
import { build } from "../ui/node_modules/vite/dist/node/index.js";
import {
  BasicLearningStepsStrategy,
  createEmptyCard,
  fsrs,
  StrategyMode,
} from "../ui/node_modules/ts-fsrs/dist/index.mjs";

const rounds = Number(process.argv[2] ?? 3);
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

// The learning steps of a state and step, worked out once for each pair.
function keptLearningSteps() {
  const kept = new Map();
  return (parameters, state, step) => {
    const key = state * 1024 + step;
    if (!kept.has(key))
      kept.set(key, BasicLearningStepsStrategy(parameters, state, step));
    return kept.get(key);
  };
}

const { nextCard } = await bundle();
const reviews = histories();
const plain = fsrs();
const feedSetup = fsrs()
  .useStrategy(StrategyMode.SEED, () => "")
  .useStrategy(StrategyMode.LEARNING_STEPS, keptLearningSteps());
const steps = {
  "ts-fsrs next()": (card, at, grade) =>
    plain.next(card, new Date(at), grade).card,
  "ts-fsrs as fed": (card, at, grade) =>
    feedSetup.next(card, new Date(at), grade).card,
  nextCard: nextCard,
};
const times = Object.fromEntries(Object.keys(steps).map((name) => [name, []]));
const lastCards = {};
for (let round = 0; round < rounds; round++) {
  for (const [name, step] of Object.entries(steps)) {
    const started = performance.now();
    lastCards[name] = run(step, reviews);
    times[name].push(performance.now() - started);
  }
}

const total = SENTENCES * REVIEWS;
const ours = median(times.nextCard);
console.log(
  `${total.toLocaleString("en")} steps (${SENTENCES} sentences × ${REVIEWS} reviews), ${rounds} rounds (median)`,
);
for (const name of Object.keys(steps)) {
  const ms = median(times[name]);
  const ratio =
    name === "nextCard" ? "" : `, ${(ms / ours).toFixed(1)}x nextCard's`;
  console.log(
    `${name.padEnd(16)} ${ms.toFixed(0).padStart(6)} ms in all, ${((ms * 1000) / total).toFixed(3)} µs a step${ratio}`,
  );
}
const fields = (card) =>
  JSON.stringify(Object.entries(card).sort(([a], [b]) => (a < b ? -1 : 1)));
const same = Object.values(lastCards).every((cards) =>
  cards.every((card, s) => fields(card) === fields(lastCards.nextCard[s])),
);
console.log(`last cards of every sentence the same: ${same ? "yes" : "NO"}`);
