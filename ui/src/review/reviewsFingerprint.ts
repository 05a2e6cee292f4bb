// What a card was made from, told apart from any other history without
// keeping the history: the number of reviews and a 64-bit hash of their times
// and grades (two 32-bit lanes of a multiply and xor-shift mix, written out
// in the loop: it runs for every record before the due list is known).
export interface ReviewList {
  at: readonly number[];
  grade: readonly number[];
}

// The fingerprint built one review at a time, oldest first, so that it can
// be read after any number of them and, from what it read, taken up again
// with the reviews that came after.
export class FingerprintHash {
  private first = 0x9747b28c;
  private second = 0x5bd1e995;
  count = 0;

  // The hash whose value() was `fingerprint`, to go on with the reviews after
  // those; nothing for a text no hash wrote.
  static resume(fingerprint: string): FingerprintHash | undefined {
    const parts = fingerprint.split(".");
    if (parts.length !== 3 || !parts.every((part) => /^[0-9a-z]{1,7}$/.test(part))) {
      return undefined;
    }
    const [count, first, second] = parts.map((part) => parseInt(part, 36));
    if (first > 0xffffffff || second > 0xffffffff) return undefined;
    const hash = new FingerprintHash();
    hash.count = count;
    hash.first = first | 0;
    hash.second = second | 0;
    return hash;
  }

  add(at: number, grade: number): void {
    // The time's low 32 bits, then its high bits (21 until the year 287,000)
    // with the grade (1 to 4) below them.
    const low = at >>> 0;
    const rest = Math.floor(at / 2 ** 32) * 8 + grade;
    let first = Math.imul(this.first ^ low, 0xcc9e2d51);
    first = Math.imul(first ^ (first >>> 15) ^ rest, 0xcc9e2d51);
    this.first = first ^ (first >>> 15);
    let second = Math.imul(this.second ^ low, 0x1b873593);
    second = Math.imul(second ^ (second >>> 13) ^ rest, 0x1b873593);
    this.second = second ^ (second >>> 13);
    this.count++;
  }

  // The fingerprint of the reviews added so far: their number and the two
  // lanes as they stand, from which resume() takes up again.
  value(): string {
    const lane = (value: number) => (value >>> 0).toString(36);
    return `${this.count.toString(36)}.${lane(this.first)}.${lane(this.second)}`;
  }
}

// The fingerprint of the first `count` reviews (all of them by default).
export function reviewsFingerprint(reviews: ReviewList, count = reviews.at.length): string {
  const hash = new FingerprintHash();
  for (let i = 0; i < count; i++) hash.add(reviews.at[i], reviews.grade[i]);
  return hash.value();
}
