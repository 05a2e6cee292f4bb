import { Rating } from "ts-fsrs";
import { describe, expect, it } from "vitest";
import { type Review, ScheduledCards } from "./scheduledCards";

const DAY = 24 * 60 * 60 * 1000;
const review = (day: number, grade: Review["grade"] = Rating.Good): Review => ({
  at: Date.UTC(2025, 0, 1) + day * DAY,
  grade,
});
const first = [review(0), review(1), review(4)];

// What a card made afresh from these reviews gives.
const fresh = (reviews: Review[]) => new ScheduledCards().dueAt("s", reviews);

describe("ScheduledCards", () => {
  it.each<[string, Review[]]>([
    ["the same reviews again", first],
    ["new reviews at the end", [...first, review(9), review(20, Rating.Again)]],
    ["an earlier review graded differently", [review(0), review(1, Rating.Again), review(4)]],
    ["an earlier review at another time", [review(0), review(2), review(4)]],
    ["fewer reviews", first.slice(0, 2)],
    ["a review added before the last", [review(0), review(1), review(3), review(4)]],
  ])("after a first computation, gives for %s what a fresh card gives", (_case, reviews) => {
    const cards = new ScheduledCards();
    cards.dueAt("s", first);
    expect(cards.dueAt("s", reviews)).toBe(fresh(reviews));
  });

  it("keeps the cards of different keys apart", () => {
    const cards = new ScheduledCards();
    const failed = [review(0, Rating.Again)];
    cards.dueAt("a", first);
    expect(cards.dueAt("b", failed)).toBe(fresh(failed));
    expect(cards.dueAt("a", first)).toBe(fresh(first));
  });
});
