import {
  BasicLearningStepsStrategy,
  type Card,
  createEmptyCard,
  fsrs,
  type Grade,
  StrategyMode,
  type TLearningStepsStrategy,
} from "ts-fsrs";
import { FingerprintHash } from "./reviewsFingerprint";

// The learning steps of a card's state and step, worked out once for each
// pair: the scheduler's own strategy parses the step texts ("1m", "10m") again
// for every review, and its answer depends on nothing else while the
// parameters stay the defaults.
function keptLearningSteps(): TLearningStepsStrategy {
  const kept = new Map<number, ReturnType<TLearningStepsStrategy>>();
  return (parameters, state, step) => {
    const key = state * 1024 + step;
    let steps = kept.get(key);
    if (!steps) {
      steps = BasicLearningStepsStrategy(parameters, state, step);
      kept.set(key, steps);
    }
    return steps;
  };
}

// The scheduler with its default parameters. Fuzz is off by default, so the
// random seed the scheduler makes for each review (a text built from the time
// and the card) is never read: a constant seed spares that work.
const scheduler = fsrs()
  .useStrategy(StrategyMode.SEED, () => "")
  .useStrategy(StrategyMode.LEARNING_STEPS, keptLearningSteps());

// A sentence's reviews as the scheduler takes them, oldest first: the time and
// the grade of each, in two lists rather than an object for each review (a
// start goes through every record of every library).
export interface Reviews {
  at: readonly number[];
  grade: readonly Grade[];
}

// A card and what it was made from: the number of reviews fed to it and their
// fingerprint.
export interface KeptCard {
  count: number;
  fingerprint: string;
  due: number;
  // The card itself, wanted only when new reviews are fed to it; nothing if
  // it cannot be read back.
  card(): Card | undefined;
}

// Where cards are kept from one start of the window to the next.
export interface CardStore {
  load(): Map<string, KeptCard>;
  save(cards: ReadonlyMap<string, KeptCard>): void;
}

// A sentence's reviews as they are read, oldest first, checked on the way
// against the card kept for the sentence: only the reviews after those the
// card was made from are held (all of them when there is no card).
export class ReviewFeed {
  readonly held: { at: number[]; grade: Grade[] } = { at: [], grade: [] };
  private readonly hash = new FingerprintHash();
  private keptStillHolds = false;

  constructor(readonly kept?: KeptCard) {}

  get count(): number {
    return this.hash.count;
  }

  add(at: number, grade: Grade): void {
    if (this.kept === undefined || this.hash.count >= this.kept.count) {
      this.held.at.push(at);
      this.held.grade.push(grade);
    }
    this.hash.add(at, grade);
    if (this.hash.count === this.kept?.count) {
      this.keptStillHolds = this.hash.value() === this.kept.fingerprint;
    }
  }

  // Whether the reviews the kept card was made from are still the first
  // ones, unchanged (same count, same fingerprint).
  continuesKeptCard(): boolean {
    return this.keptStillHolds && this.hash.count >= this.kept!.count;
  }

  fingerprint(): string {
    return this.hash.value();
  }
}

// The card each sentence reached, kept between computations and, with a
// store, between starts. Feeding the scheduler is what takes the time, and a
// sentence's records at most gain new ones at the end, so only the reviews
// after those a card was made from are fed. A card is reused only while the
// reviews it was made from are still the first ones of the sentence,
// unchanged; anything else is fed afresh.
export class ScheduledCards {
  private cards?: Map<string, KeptCard>;
  private saveTimer?: ReturnType<typeof setTimeout>;

  constructor(private readonly store?: CardStore) {}

  // A feed for the reviews of the sentence under `key`, checked against its
  // kept card.
  feed(key: string): ReviewFeed {
    return new ReviewFeed(this.keptCards().get(key));
  }

  // When the sentence under `key` is next due after the reviews read into
  // `feed` (at least one), or nothing when its kept card turned out to be
  // made from other reviews: a feed without a card (`new ReviewFeed()`) of
  // all of them is wanted then.
  dueAfter(key: string, feed: ReviewFeed): number | undefined {
    const { kept, held } = feed;
    if (kept && !feed.continuesKeptCard()) return undefined;
    if (kept && held.at.length === 0) return kept.due;
    let card = kept ? kept.card() : createEmptyCard(new Date(held.at[0]));
    if (!card) return undefined;
    for (let i = 0; i < held.at.length; i++) {
      card = scheduler.next(card, new Date(held.at[i]), held.grade[i]).card;
    }
    const made = card;
    const fingerprint = feed.fingerprint();
    const count = feed.count;
    this.keptCards().set(key, { count, fingerprint, due: made.due.getTime(), card: () => made });
    this.saveSoon();
    return made.due.getTime();
  }

  // When the sentence under `key` is next due after `reviews` (oldest first,
  // at least one).
  dueAt(key: string, reviews: Reviews): number {
    const fed = (feed: ReviewFeed) => {
      reviews.at.forEach((at, i) => feed.add(at, reviews.grade[i]));
      return feed;
    };
    return this.dueAfter(key, fed(this.feed(key))) ?? this.dueAfter(key, fed(new ReviewFeed()))!;
  }

  // Reads the cards kept in the store ahead of their first use.
  read(): void {
    this.keptCards();
  }

  // Writes the cards to the store now if any changed since the last write.
  saveNow(): void {
    if (this.saveTimer === undefined) return;
    clearTimeout(this.saveTimer);
    this.saveTimer = undefined;
    if (this.cards) this.store?.save(this.cards);
  }

  private keptCards(): Map<string, KeptCard> {
    this.cards ??= this.store?.load() ?? new Map<string, KeptCard>();
    return this.cards;
  }

  // The cards are written once the computations of the moment are done (all
  // library cards of a screen compute theirs in turn), off their path.
  private saveSoon(): void {
    if (!this.store || this.saveTimer !== undefined) return;
    this.saveTimer = setTimeout(() => this.saveNow(), SAVE_DELAY_MS);
  }
}

const SAVE_DELAY_MS = 200;
