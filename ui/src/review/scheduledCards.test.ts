import { createEmptyCard, type Grade, Rating } from "ts-fsrs";
import { afterEach, describe, expect, it, vi } from "vitest";
import { textCardStore } from "../test/reviewFixtures";
import { parseKeptCards } from "./pageCardStore";
import { reviewsFingerprint } from "./reviewsFingerprint";
import { type CardStore, type KeptCard, type Reviews, ScheduledCards } from "./scheduledCards";

interface Review {
  at: number;
  grade: Grade;
}
const listed = (reviews: Review[]): Reviews => ({
  at: reviews.map(({ at }) => at),
  grade: reviews.map(({ grade }) => grade),
});

const DAY = 24 * 60 * 60 * 1000;
const review = (day: number, grade: Grade = Rating.Good): Review => ({
  at: Date.UTC(2025, 0, 1) + day * DAY,
  grade,
});
const first = [review(0), review(1), review(4)];

// What a card made afresh from these reviews gives.
const fresh = (reviews: Review[]) => new ScheduledCards().dueAt("s", listed(reviews));

// Cards that have computed `reviews` under `key`, then either go on in the
// same session or are read back from their store by a new start.
const sessions = {
  "in the same session": (key: string, reviews: Review[]) => {
    const cards = new ScheduledCards();
    cards.dueAt(key, listed(reviews));
    return cards;
  },
  "after a new start": (key: string, reviews: Review[]) => {
    const store = textCardStore();
    const before = new ScheduledCards(store);
    before.dueAt(key, listed(reviews));
    before.saveNow();
    return new ScheduledCards(store);
  },
};

describe.each(Object.entries(sessions))("ScheduledCards %s", (_session, computed) => {
  it.each<[string, Review[]]>([
    ["the same reviews again", first],
    ["new reviews at the end", [...first, review(9), review(20, Rating.Again)]],
    ["an earlier review graded differently", [review(0), review(1, Rating.Again), review(4)]],
    ["an earlier review at another time", [review(0), review(2), review(4)]],
    ["fewer reviews", first.slice(0, 2)],
    ["a review added before the last", [review(0), review(1), review(3), review(4)]],
  ])("after a first computation, gives for %s what a fresh card gives", (_case, reviews) => {
    expect(computed("s", first).dueAt("s", listed(reviews))).toBe(fresh(reviews));
  });

  // A computation dropped half way (a newer one replaced it) leaves the
  // kept card as it was, though it went on from it.
  it("keeps a card as it was after a feed that went on from it and was dropped", () => {
    const cards = computed("s", first);
    cards.feed("s").addAll(listed([...first, review(9, Rating.Again)]));
    const later = [...first, review(20)];
    expect(cards.dueAt("s", listed(later))).toBe(fresh(later));
  });

  it("keeps the cards of different keys apart", () => {
    const cards = computed("a", first);
    const failed = [review(0, Rating.Again)];
    expect(cards.dueAt("b", listed(failed))).toBe(fresh(failed));
    expect(cards.dueAt("a", listed(first))).toBe(fresh(first));
  });
});

describe("ScheduledCards with a store", () => {
  afterEach(() => vi.useRealTimers());

  // A kept card due at a time no scheduler would give, so that its use shows.
  const marked = (reviews: Review[], count = reviews.length): KeptCard => ({
    count,
    fingerprint: reviewsFingerprint(listed(reviews), count),
    due: 1,
    lastAt: reviews[count - 1].at,
    length: 0,
    card: () => createEmptyCard(new Date(1)),
  });
  const storeOf = (kept: KeptCard): CardStore => ({
    load: () => ({ cards: new Map([["s", kept]]) }),
    save: () => {},
  });

  it("uses a kept card made from the same reviews instead of feeding them again", () => {
    expect(new ScheduledCards(storeOf(marked(first))).dueAt("s", listed(first))).toBe(1);
  });

  it.each<[string, KeptCard]>([
    ["made from other reviews", marked([review(0), review(2), review(4)])],
    ["claiming more reviews than there are", { ...marked(first), count: 4 }],
    ["with a fingerprint of fewer reviews", { ...marked(first, 2), count: 3 }],
  ])("feeds afresh instead of using a kept card %s", (_case, kept) => {
    expect(new ScheduledCards(storeOf(kept)).dueAt("s", listed(first))).toBe(fresh(first));
  });

  it("writes the cards once shortly after computing them, not while computing", () => {
    vi.useFakeTimers();
    const store = textCardStore();
    const cards = new ScheduledCards(store);
    cards.dueAt("a", listed(first));
    cards.dueAt("b", listed(first));
    expect(store.text).toBeNull();
    vi.runAllTimers();
    expect([...parseKeptCards(store.text).cards.keys()]).toEqual(["a", "b"]);
  });
});
