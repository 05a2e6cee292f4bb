import { type Card, createEmptyCard, type Grade } from "ts-fsrs";
import { copyOfCard, stepCard } from "./nextCard";
import { FingerprintHash } from "./reviewsFingerprint";

// A sentence's reviews as the scheduler takes them, oldest first: the time and
// the grade of each, in two lists rather than an object for each review (a
// start goes through every record of every library).
export interface Reviews {
  at: readonly number[];
  grade: readonly Grade[];
}

// A card and what it was made from: the number of reviews fed to it, their
// fingerprint, the time of the last one, and the length of the sentence they
// were graded at.
export interface KeptCard {
  count: number;
  fingerprint: string;
  due: number;
  lastAt: number;
  length: number;
  // The card itself, wanted only when new reviews are fed to it; nothing if
  // it cannot be read back.
  card(): Card | undefined;
}

// Where the study log stood when the cards were made: every record up to
// `lastId` was read, and `signature` is the log's signature up to it.
export interface LogPosition {
  lastId: number;
  signature: string;
}

// The cards' extent: the log position they were made at, and the sentences
// of the libraries of the time that had no record up to it (those with one
// have a card).
export interface LogExtent extends LogPosition {
  unstudied: ReadonlySet<string>;
}

// The cards as kept, with their extent when it is known.
export interface KeptCards {
  cards: Map<string, KeptCard>;
  extent?: LogExtent;
}

// Where cards are kept from one start of the window to the next.
export interface CardStore {
  load(): KeptCards;
  save(kept: KeptCards): void;
}

// A new card, made from the first review on.
const emptyCardAt = (at: number) => createEmptyCard(new Date(at));

// A sentence's reviews fed to the scheduler as they are read, oldest first,
// so that no review is held once it is fed: only a card and the reviews'
// fingerprint are. The reviews a kept card was made from are checked on the
// way against it: they are held until it is known whether the card still
// holds (the same first reviews, unchanged, and its fields readable), and
// then the card goes on with the reviews after them; otherwise they are fed
// to a new card. A feed taken up after a kept card's reviews (after())
// holds none.
export class ReviewFeed {
  // The reviews up to the kept card's count, while it is not yet known
  // whether the card holds for them.
  private early: { at: number[]; grade: Grade[] } = { at: [], grade: [] };
  // The card made so far: nothing until the first review not taken from the
  // kept card.
  private made?: Card;
  // The kept card holds for the first reviews (its count, unchanged).
  private onKept: boolean;
  // Its fields, read when it was found to hold.
  private keptCard?: Card;
  // The kept card went on from (after()) could not be read back.
  private unreadable = false;
  // The time of the last review fed.
  lastAt = NaN;

  constructor(
    readonly kept?: KeptCard,
    private readonly hash = new FingerprintHash(),
    resumed = false,
  ) {
    this.onKept = resumed;
  }

  // A feed of the reviews after those the kept card was made from, when the
  // others are known to be unchanged; nothing if its fingerprint cannot be
  // taken up again.
  static after(kept: KeptCard): ReviewFeed | undefined {
    const hash = FingerprintHash.resume(kept.fingerprint);
    if (hash?.count !== kept.count) return undefined;
    return new ReviewFeed(kept, hash, true);
  }

  get count(): number {
    return this.hash.count;
  }

  add(at: number, grade: Grade): void {
    this.hash.add(at, grade);
    this.lastAt = at;
    const kept = this.kept;
    if (kept === undefined || this.made !== undefined) {
      this.feed(at, grade);
    } else if (this.onKept) {
      this.goOnFromKept(kept);
      this.feed(at, grade);
    } else {
      // Up to the kept card's count.
      this.early.at.push(at);
      this.early.grade.push(grade);
      if (this.hash.count === kept.count) {
        const card = this.hash.value() === kept.fingerprint ? kept.card() : undefined;
        if (card) {
          this.onKept = true;
          this.keptCard = card;
          this.early = { at: [], grade: [] };
        } else {
          this.feedEarly();
        }
      }
    }
  }

  addAll(reviews: Reviews): this {
    reviews.at.forEach((at, i) => this.add(at, reviews.grade[i]));
    return this;
  }

  // Ends the feed: the card made from its reviews, or the kept card's due
  // time alone when it holds and no review came after its own ones (the
  // card stays as it was kept), or nothing when a kept card taken up by
  // after() cannot be read back.
  end(): { card: Card } | { keptDue: number } | undefined {
    if (this.unreadable) return undefined;
    if (this.made) return { card: this.made };
    if (this.onKept) return { keptDue: this.kept!.due };
    this.feedEarly();
    return this.made ? { card: this.made } : undefined;
  }

  fingerprint(): string {
    return this.hash.value();
  }

  // The card made so far is the feed's own, stepped in place.
  private feed(at: number, grade: Grade): void {
    this.made ??= emptyCardAt(at);
    stepCard(this.made, at, grade);
  }

  // The kept card holds: the reviews after its own go on from a copy of it
  // (the kept card stays as it is until this feed's card replaces it).
  private goOnFromKept(kept: KeptCard): void {
    const card = this.keptCard ?? kept.card();
    this.made = card && copyOfCard(card);
    this.unreadable = this.made === undefined;
  }

  // The held reviews fed to a new card.
  private feedEarly(): void {
    const { at, grade } = this.early;
    this.early = { at: [], grade: [] };
    this.onKept = false;
    for (let i = 0; i < at.length; i++) this.feed(at[i], grade[i]);
  }
}

// The card each sentence reached, kept between computations and, with a
// store, between starts. Feeding the scheduler is what takes the time, and a
// sentence's records at most gain new ones at the end, so only the reviews
// after those a card was made from are fed. A card is reused only while the
// reviews it was made from are still the first ones of the sentence,
// unchanged; anything else is fed afresh.
//
// With their extent known, the cards also answer from the records added
// after it alone (dueAfterExtent), without the records they were made from.
export class ScheduledCards {
  private kept?: KeptCards;
  private saveTimer?: ReturnType<typeof setTimeout>;

  constructor(private readonly store?: CardStore) {}

  // A feed for the reviews of the sentence under `key`, checked against its
  // kept card.
  feed(key: string): ReviewFeed {
    return new ReviewFeed(this.keptCards().cards.get(key));
  }

  // When the sentence under `key`, of `length` characters, is next due after
  // the reviews read into `feed` (at least one), or nothing when the feed
  // went on from a kept card that cannot be read back (a feed without a card,
  // `new ReviewFeed()`, of all of them is wanted then).
  dueAfter(key: string, feed: ReviewFeed, length = 0): number | undefined {
    const ended = feed.end();
    if (!ended) return undefined;
    if ("keptDue" in ended) {
      // The same grades at another length: the card holds for this one.
      const kept = feed.kept!;
      if (kept.length !== length) {
        kept.length = length;
        this.saveSoon();
      }
      return ended.keptDue;
    }
    const made = ended.card;
    this.keptCards().cards.set(key, {
      count: feed.count,
      fingerprint: feed.fingerprint(),
      due: made.due.getTime(),
      lastAt: feed.lastAt,
      length,
      card: () => made,
    });
    this.saveSoon();
    return made.due.getTime();
  }

  // When the sentence under `key`, of `length` characters, is next due after
  // `reviews` (oldest first, at least one).
  dueAt(key: string, reviews: Reviews, length = 0): number {
    return this.dueAfter(key, this.feed(key).addAll(reviews), length)!;
  }

  // The extent of the cards, when it is known.
  extent(): LogExtent | undefined {
    return this.keptCards().extent;
  }

  // When the sentence under `key`, of `length` characters, is next due, from
  // its reviews among the records added after the cards' extent (oldest
  // first; none when it has none): null when it has never been studied, and
  // nothing when its card cannot say and all its records are wanted: a
  // sentence the extent does not know, one graded at another length, or one
  // with a record added that is older than its card's last review.
  dueAfterExtent(key: string, length: number, added?: Reviews): number | null | undefined {
    const { cards, extent } = this.keptCards();
    const kept = cards.get(key);
    if (!kept) {
      if (!extent?.unstudied.has(key)) return undefined;
      return added ? this.dueAfter(key, new ReviewFeed().addAll(added), length) : null;
    }
    if (kept.length !== length) return undefined;
    if (!added) return kept.due;
    if (added.at[0] < kept.lastAt) return undefined;
    const feed = ReviewFeed.after(kept);
    return feed && this.dueAfter(key, feed.addAll(added), length);
  }

  // Ends a computation of every library's sentences (`keys`) from the log up
  // to `position` (nothing when the records read have no known position):
  // the cards of other sentences go, the others carry this extent.
  settle(keys: ReadonlySet<string>, position?: LogPosition): void {
    const kept = this.keptCards();
    for (const key of kept.cards.keys()) {
      if (!keys.has(key)) {
        kept.cards.delete(key);
        this.saveSoon();
      }
    }
    const before = kept.extent;
    if (!position) {
      if (before) this.saveSoon();
      kept.extent = undefined;
      return;
    }
    const unstudied = new Set<string>();
    for (const key of keys) if (!kept.cards.has(key)) unstudied.add(key);
    const same =
      before?.lastId === position.lastId &&
      before.signature === position.signature &&
      before.unstudied.size === unstudied.size &&
      [...unstudied].every((key) => before.unstudied.has(key));
    if (same) return;
    kept.extent = { lastId: position.lastId, signature: position.signature, unstudied };
    this.saveSoon();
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
    if (this.kept) this.store?.save(this.kept);
  }

  private keptCards(): KeptCards {
    this.kept ??= this.store?.load() ?? { cards: new Map<string, KeptCard>() };
    return this.kept;
  }

  // The cards are written once the computations of the moment are done,
  // off their path.
  private saveSoon(): void {
    if (!this.store || this.saveTimer !== undefined) return;
    this.saveTimer = setTimeout(() => this.saveNow(), SAVE_DELAY_MS);
  }
}

const SAVE_DELAY_MS = 200;
