// What a card was made from, told apart from any other history without
// keeping the history: the number of reviews and a 64-bit hash of their times
// and grades (two 32-bit lanes of a multiply-rotate mix).
export interface ReviewLike {
  at: number;
  grade: number;
}

function mix(hash: number, word: number, multiplier: number): number {
  let k = Math.imul(word, multiplier);
  k = Math.imul((k << 15) | (k >>> 17), 0x1b873593);
  hash ^= k;
  hash = (hash << 13) | (hash >>> 19);
  return (Math.imul(hash, 5) + 0xe6546b64) | 0;
}

function finish(hash: number): string {
  hash = Math.imul(hash ^ (hash >>> 16), 0x85ebca6b);
  hash = Math.imul(hash ^ (hash >>> 13), 0xc2b2ae35);
  return ((hash ^ (hash >>> 16)) >>> 0).toString(36);
}

// The fingerprint of the first `count` reviews (all of them by default).
export function reviewsFingerprint(reviews: readonly ReviewLike[], count = reviews.length): string {
  let first = 0x9747b28c;
  let second = 0x5bd1e995;
  for (let i = 0; i < count; i++) {
    const { at, grade } = reviews[i];
    const low = at >>> 0;
    const high = Math.floor(at / 2 ** 32) | 0;
    first = mix(mix(mix(first, low, 0xcc9e2d51), high, 0xcc9e2d51), grade, 0xcc9e2d51);
    second = mix(mix(mix(second, low, 0x2e4f6a37), high, 0x2e4f6a37), grade, 0x2e4f6a37);
  }
  return `${count}.${finish(first)}.${finish(second)}`;
}
