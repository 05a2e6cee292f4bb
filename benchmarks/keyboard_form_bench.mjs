// The keyboard form of 10,000 sentences as the dictation makes it: once a
// sentence when its card opens, and the key check that runs on every key
// press (what a key puts at the next position, and whether it is a mistake).
// The sentences mix plain ASCII with curly quotes, dashes, ellipses,
// special spaces, full-width letters and accented letters, 40 to 200
// characters long. Runs the interface's own code, bundled by Vite, in Node.
// Prints the time per sentence (median over rounds) for the form, and for
// typing a whole sentence key by key. Asserts nothing.
//
//   node benchmarks/keyboard_form_bench.mjs [rounds]
// (vite comes from ui/node_modules: run `npm ci` in ui first)
import path from "node:path";
import { build } from "../ui/node_modules/vite/dist/node/index.js";

const rounds = Number(process.argv[2] ?? 7);
const SENTENCES = 10_000;
const dictation = path.resolve(
  import.meta.dirname,
  "..",
  "ui",
  "src",
  "screens",
  "practice",
  "dictation",
);

async function bundle() {
  const output = await build({
    root: path.resolve(import.meta.dirname, "..", "ui"),
    configFile: false,
    logLevel: "silent",
    build: {
      write: false,
      minify: true,
      lib: {
        entry: {
          keyboardForm: path.join(dictation, "keyboardForm.ts"),
          mistakes: path.join(dictation, "mistakes.ts"),
        },
        formats: ["es"],
      },
    },
  });
  const chunks = output[0].output;
  const load = async (name) => {
    const chunk = chunks.find((c) => c.type === "chunk" && c.name === name);
    return import(
      `data:text/javascript;base64,${Buffer.from(chunk.code).toString("base64")}`
    );
  };
  return { ...(await load("keyboardForm")), ...(await load("mistakes")) };
}

// A deterministic pseudo-random sentence of 40 to 200 characters.
function sentences(count) {
  let seed = 12345;
  const random = () =>
    (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const words = [
    "the",
    "It\u2019s",
    "\u201Cwell\u201D",
    "caf\u00E9",
    "na\u00EFve",
    "\uFF21\uFF22\uFF23",
    "word",
    "sentence",
    "quickly",
    "isn\u2019t",
    "\u2014",
    "so\u2026",
    "12\u00A0kg",
    "ma\u00F1ana",
    "\uFF11\uFF12",
    "and",
  ];
  const list = [];
  for (let i = 0; i < count; i++) {
    const length = 40 + Math.floor(random() * 160);
    let text = "";
    while (text.length < length)
      text += (text ? " " : "") + words[Math.floor(random() * words.length)];
    list.push(`${text}.`);
  }
  return list;
}

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const { keyboardForm, typedCharacters, mistakeOf } = await bundle();
const texts = sentences(SENTENCES);
const characters = texts.reduce((sum, text) => sum + [...text].length, 0);

const formTimes = [];
const typingTimes = [];
let sink = 0;
for (let round = 0; round < rounds; round++) {
  let started = performance.now();
  const forms = texts.map((text) => keyboardForm(text));
  formTimes.push(performance.now() - started);

  // Each sentence typed with the keys a learner presses (its keyboard form),
  // every key checked as the card checks it.
  started = performance.now();
  for (let i = 0; i < texts.length; i++) {
    const form = forms[i];
    let input = "";
    for (const key of form.characters) {
      const position = [...input].length;
      for (const typed of typedCharacters(form, position, key)) {
        if (mistakeOf(form, position, typed)) sink++;
        input += typed;
      }
    }
    if (input !== form.text) throw new Error(`not finished: ${texts[i]}`);
  }
  typingTimes.push(performance.now() - started);
}

const perSentence = (ms) =>
  `${((ms * 1000) / SENTENCES).toFixed(2)} µs a sentence`;
console.log(
  `${SENTENCES} sentences, ${(characters / SENTENCES).toFixed(0)} characters on average, ${rounds} rounds (median)`,
);
console.log(
  `keyboard form:                ${median(formTimes).toFixed(1)} ms in all, ${perSentence(median(formTimes))}`,
);
console.log(
  `every key of every sentence:  ${median(typingTimes).toFixed(1)} ms in all, ${perSentence(median(typingTimes))}`,
);
if (sink !== 0) console.log(`(unexpected mistakes: ${sink})`);
