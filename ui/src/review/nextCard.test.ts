import {
  type Card,
  createEmptyCard,
  fsrs,
  type FSRSParameters,
  type Grade,
  Rating,
  State,
} from "ts-fsrs";
import { describe, expect, it } from "vitest";
import { cardStepFor, nextCard, nextCardFor } from "./nextCard";

const SECOND = 1000;
const MINUTE = 60 * SECOND;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
const YEAR = 365 * DAY;
const { Again, Hard, Good, Easy } = Rating;
const GRADES: Grade[] = [Again, Hard, Good, Easy];
const start = Date.UTC(2025, 2, 10, 9, 30);

const scheduler = fsrs();
const bySchedulerItself = (card: Card, at: number, grade: Grade) =>
  scheduler.next(card, new Date(at), grade).card;

// A review `after` ms after the one before it (the first after the card was
// made), graded `grade`.
type Review = [after: number, grade: Grade];

// The card the scheduler itself makes from `reviews`, with the time of the
// last one.
function reviewed(reviews: Review[]): { card: Card; at: number } {
  let at = start;
  let card = createEmptyCard(new Date(at));
  for (const [after, grade] of reviews) {
    at += after;
    card = bySchedulerItself(card, at, grade);
  }
  return { card, at };
}

// Cards in each state and learning step, made by reviews, with the state
// and step they are expected to be at (so that a change of the scheduler that
// moves them shows here rather than leaving a case untested).
const cards: [string, Review[], State, number][] = [
  ["a new card", [], State.New, 0],
  ["a card at learning step 0", [[0, Again]], State.Learning, 0],
  ["a card at learning step 1", [[0, Good]], State.Learning, 1],
  ["a card in review", [[0, Easy]], State.Review, 0],
  [
    "a card in review after a month",
    [
      [0, Good],
      [10 * MINUTE, Good],
      [3 * DAY, Good],
      [30 * DAY, Hard],
    ],
    State.Review,
    0,
  ],
  [
    "a relearning card",
    [
      [0, Easy],
      [20 * DAY, Again],
    ],
    State.Relearning,
    0,
  ],
  [
    "a relearning card failed again",
    [
      [0, Easy],
      [20 * DAY, Again],
      [5 * MINUTE, Again],
    ],
    State.Relearning,
    0,
  ],
];

// When the next review comes after one at `at`: the gaps that change what a
// review does (the same minute, the same UTC day, the next UTC day a few
// minutes later, days, thousands of days, years).
const later = (gap: number) => (at: number) => at + gap;
const gaps: [string, (at: number) => number][] = [
  ["the same instant", later(0)],
  ["the same minute", later(20 * SECOND)],
  ["a few hours later the same day", (at) => Math.min(at + 5 * HOUR, at - (at % DAY) + DAY - 1)],
  ["just past midnight UTC", (at) => at - (at % DAY) + DAY + 2 * MINUTE],
  ["a day later", later(DAY)],
  ["a week later", later(7 * DAY)],
  ["3,000 days later", later(3000 * DAY)],
  ["twelve years later", later(12 * YEAR)],
];

describe("nextCard", () => {
  const cases = cards.flatMap(([name, reviews, state, step]) =>
    gaps.flatMap(([when, gap]) =>
      GRADES.map((grade) => ({ name, reviews, state, step, when, gap, grade })),
    ),
  );
  it.each(cases)(
    "gives $name graded $grade $when the card the scheduler gives",
    ({ reviews, state, step, gap, grade }) => {
      const { card, at } = reviewed(reviews);
      expect([card.state, card.learning_steps]).toEqual([state, step]);
      const next = gap(at);
      expect(nextCard(card, next, grade)).toEqual(bySchedulerItself(card, next, grade));
    },
  );

  it("leaves the card it is given as it was", () => {
    const { card, at } = reviewed([[0, Easy]]);
    const before = structuredClone(card);
    for (const grade of GRADES) nextCard(card, at + DAY, grade);
    expect(card).toEqual(before);
  });

  // What a call gives: its card, or the message of the error it throws.
  const outcome = (call: () => Card) => {
    try {
      return { card: call() };
    } catch (error) {
      return { error: (error as Error).message };
    }
  };
  const inReview = () => reviewed([[0, Easy]]);

  it.each<[string, () => { card: Card; at: number }, Grade]>([
    ["a review before the last one", () => ({ ...inReview(), at: inReview().at - 2 * DAY }), Good],
    ["a review at no time", () => ({ ...inReview(), at: NaN }), Good],
    [
      "a card without a learning step",
      () => {
        const { card, at } = reviewed([[0, Again]]);
        return {
          card: { ...card, learning_steps: undefined as unknown as number },
          at: at + MINUTE,
        };
      },
      Good,
    ],
    [
      "a card past its last learning step",
      () => {
        const { card, at } = reviewed([[0, Good]]);
        return { card: { ...card, learning_steps: 5 }, at: at + MINUTE };
      },
      Hard,
    ],
    [
      "a learning card without a last review",
      () => {
        const { card, at } = reviewed([[0, Good]]);
        return { card: { ...card, last_review: undefined }, at: at + 3 * DAY };
      },
      Good,
    ],
    [
      "a card whose dates are texts",
      () => {
        const { card, at } = inReview();
        const texts = {
          ...card,
          due: card.due.toISOString(),
          last_review: card.last_review!.toISOString(),
        };
        return { card: texts as unknown as Card, at: at + 4 * DAY };
      },
      Good,
    ],
    [
      "a card of a state the scheduler does not know",
      () => {
        const { card, at } = inReview();
        return { card: { ...card, state: 7 as State }, at: at + DAY };
      },
      Good,
    ],
    [
      "a card with a memory the scheduler refuses",
      () => {
        const { card, at } = inReview();
        return { card: { ...card, difficulty: 0.5 }, at: at + DAY };
      },
      Again,
    ],
    [
      "a card in review with an empty memory",
      () => {
        const { card, at } = inReview();
        return { card: { ...card, difficulty: 0, stability: 0 }, at: at + 3 * DAY };
      },
      Good,
    ],
    [
      "a card whose stability is no number",
      () => {
        const { card, at } = inReview();
        return { card: { ...card, stability: NaN }, at: at + 3 * DAY };
      },
      Hard,
    ],
    ["a grade out of range", () => ({ ...inReview(), at: inReview().at + DAY }), 5 as Grade],
  ])("answers %s as the scheduler does", (_case, make, grade) => {
    const { card, at } = make();
    expect(outcome(() => nextCard(card, at, grade))).toEqual(
      outcome(() => bySchedulerItself(card, at, grade)),
    );
  });

  // Long sentence histories with random grades and gaps (seconds to years,
  // spread evenly on a log scale, some at the card's due time), each card
  // fed its own output, checked against the scheduler after every review.
  it.each<[string, Partial<FSRSParameters>, number, number]>([
    ["the default parameters", {}, 1000, 150],
    [
      "learning steps of a day and more",
      { learning_steps: ["1m", "1h", "36h"], relearning_steps: ["30m", "1d"] },
      200,
      100,
    ],
    ["no relearning steps", { relearning_steps: [] }, 200, 100],
    [
      "a lower retention and a shorter maximum",
      { request_retention: 0.8, maximum_interval: 400 },
      200,
      100,
    ],
    ["fuzz", { enable_fuzz: true }, 100, 50],
    ["no short-term", { enable_short_term: false }, 100, 50],
  ])(
    "gives the cards the scheduler gives over random histories with %s",
    (_case, parameters, sentences, reviews) => {
      const ours = nextCardFor(parameters);
      const stepped = cardStepFor(parameters);
      const theirs = fsrs(parameters);
      let seed = 0x5eed;
      const random = () => {
        // mulberry32
        seed = (seed + 0x6d2b79f5) | 0;
        let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
        t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
      };
      for (let sentence = 0; sentence < sentences; sentence++) {
        let at = Date.UTC(2000, 0, 1) + Math.floor(random() * 25 * YEAR);
        let mine = createEmptyCard(new Date(at));
        let expected = mine;
        // One card stepped in place all along.
        const own = createEmptyCard(new Date(at));
        for (let i = 0; i < reviews; i++) {
          const grade = GRADES[Math.floor(random() * 4)];
          const gap =
            random() < 0.25
              ? expected.due.getTime() - at + Math.floor((random() - 0.5) * HOUR)
              : Math.floor(Math.exp(random() * Math.log((5 * YEAR) / SECOND)) * SECOND);
          at += Math.max(0, gap);
          mine = ours(mine, at, grade);
          stepped(own, at, grade);
          expected = theirs.next(expected, new Date(at), grade).card;
          if (!sameCard(mine, expected))
            expect(mine, `sentence ${sentence}, review ${i}`).toEqual(expected);
          if (!sameCard(own, expected))
            expect(own, `in place: sentence ${sentence}, review ${i}`).toEqual(expected);
        }
      }
    },
    // Long enough for a busy machine: what is checked is the cards alone.
    30_000,
  );
});

// Every field of two cards equal (what toEqual checks, without its cost on
// every one of a few hundred thousand reviews).
function sameCard(a: Card, b: Card): boolean {
  const keys = Object.keys(a) as (keyof Card)[];
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => {
    const x = a[key];
    const y = b[key];
    return x instanceof Date && y instanceof Date ? x.getTime() === y.getTime() : Object.is(x, y);
  });
}
