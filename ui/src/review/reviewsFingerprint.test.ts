import { describe, expect, it } from "vitest";
import { FingerprintHash, reviewsFingerprint as listFingerprint } from "./reviewsFingerprint";

interface ReviewLike {
  at: number;
  grade: number;
}
// The fingerprint of reviews written one object each.
const reviewsFingerprint = (reviews: ReviewLike[], count?: number) =>
  listFingerprint(
    { at: reviews.map(({ at }) => at), grade: reviews.map(({ grade }) => grade) },
    count,
  );

const at = Date.UTC(2025, 0, 1);
const reviews: ReviewLike[] = [
  { at, grade: 3 },
  { at: at + 60_000, grade: 1 },
  { at: at + 86_400_000, grade: 4 },
];
const changed = (index: number, review: Partial<ReviewLike>) =>
  reviews.map((each, i) => (i === index ? { ...each, ...review } : each));

describe("reviewsFingerprint", () => {
  it("is the same for the same times and grades", () => {
    expect(reviewsFingerprint(reviews.map((review) => ({ ...review })))).toBe(
      reviewsFingerprint(reviews),
    );
  });

  it.each<[string, ReviewLike[]]>([
    ["a grade", changed(1, { grade: 2 })],
    ["a time by a millisecond", changed(2, { at: at + 86_400_001 })],
    ["a time by 2^32 milliseconds (its high bits)", changed(0, { at: at + 2 ** 32 })],
    ["the order", [reviews[1], reviews[0], reviews[2]]],
    ["a review more", [...reviews, { at: at + 2 * 86_400_000, grade: 3 }]],
  ])("changes with %s", (_case, other) => {
    expect(reviewsFingerprint(other)).not.toBe(reviewsFingerprint(reviews));
  });

  it("of the first reviews is that of those reviews alone", () => {
    expect(reviewsFingerprint(reviews, 2)).toBe(reviewsFingerprint(reviews.slice(0, 2)));
  });

  it("taken up again after the first reviews, with the rest, is that of all of them", () => {
    const hash = FingerprintHash.resume(reviewsFingerprint(reviews, 1))!;
    reviews.slice(1).forEach(({ at, grade }) => hash.add(at, grade));
    expect(hash.value()).toBe(reviewsFingerprint(reviews));
  });

  it.each(["", "1.2", "1.x.y.z", "1.zzzzzzzz.0", "1.A.b", "2 .a.b"])(
    "is not taken up again from %j",
    (text) => {
      expect(FingerprintHash.resume(text)).toBeUndefined();
    },
  );
});
