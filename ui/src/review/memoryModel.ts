import {
  clamp,
  computeDecayFactor,
  type FSRSAlgorithm,
  type Grade,
  Rating,
  roundTo,
  S_MAX,
  S_MIN,
} from "ts-fsrs";

const GRADES: readonly Grade[] = [Rating.Again, Rating.Hard, Rating.Good, Rating.Easy];
const byGrade = (value: (grade: Grade) => number) => [NaN, ...GRADES.map(value)];

// The memory model of an algorithm with the short-term on (its next_state,
// forgetting_curve and next_interval without fuzz), with its parameters read
// once and what depends on them alone worked out once. Every expression is
// the algorithm's own, its terms in the same order, so the results are the
// same to the last bit; the algorithm checks what it is given, this does not:
// a memory state here is either the empty one (difficulty and stability 0)
// or a valid one (difficulty at least 1, stability at least S_MIN), and the
// days elapsed are never negative.
export class MemoryModel {
  private readonly w: readonly number[];
  private readonly decay: number;
  private readonly factor: number;
  private readonly intervalModifier: number;
  private readonly maximumInterval: number;
  private readonly initialDifficulty: readonly number[];
  private readonly initialStability: readonly number[];
  // w7 · D0(Easy) and 1 − w7, the two weights of the difficulty's mean
  // reversion.
  private readonly revertedPart: number;
  private readonly keptPart: number;
  // −w6 · (g − 3) for each grade.
  private readonly difficultyStep: readonly number[];
  // e^(w17 · (g − 3 + w18)) for each grade.
  private readonly shortTermGrowth: readonly number[];
  // e^(w17 · w18): a forgotten card's stability divided by it is the floor
  // of its next one (unless the forgetting's own is lower).
  private readonly shortTermDrop: number;
  // e^w8.
  private readonly recallGrowth: number;

  constructor(algorithm: FSRSAlgorithm) {
    const { w, maximum_interval } = algorithm.parameters;
    this.w = [...w];
    ({ decay: this.decay, factor: this.factor } = computeDecayFactor(w));
    this.intervalModifier = algorithm.interval_modifier;
    this.maximumInterval = maximum_interval;
    this.initialDifficulty = byGrade((g) => clamp(algorithm.init_difficulty(g), 1, 10));
    this.initialStability = byGrade((g) => algorithm.init_stability(g));
    this.revertedPart = w[7] * algorithm.init_difficulty(Rating.Easy);
    this.keptPart = 1 - w[7];
    this.difficultyStep = byGrade((g) => -w[6] * (g - 3));
    this.shortTermGrowth = byGrade((g) => Math.exp(w[17] * (g - 3 + w[18])));
    this.shortTermDrop = Math.exp(w[17] * w[18]);
    this.recallGrowth = Math.exp(w[8]);
  }

  // The probability of recall `elapsed` days after a review that left
  // `stability`.
  retrievability(elapsed: number, stability: number): number {
    return roundTo(Math.pow(1 + (this.factor * elapsed) / stability, this.decay), 8);
  }

  // The difficulty after a review graded `grade`.
  difficulty(difficulty: number, stability: number, grade: Grade): number {
    if (difficulty === 0 && stability === 0) return this.initialDifficulty[grade];
    const next = difficulty + roundTo((this.difficultyStep[grade] * (10 - difficulty)) / 9, 8);
    return clamp(roundTo(this.revertedPart + this.keptPart * next, 8), 1, 10);
  }

  // The part of the stability after a review `elapsed` days after the last
  // one that the grades share (every grade the same day; Hard, Good and Easy
  // later), with `retrievability` the probability of recall then (read only
  // from a day on): S^−w19 the same day, the recall's growth before its
  // grade's factors later. Worked out once when several grades are wanted.
  sharedPart(
    difficulty: number,
    stability: number,
    elapsed: number,
    retrievability: number,
  ): number {
    const { w } = this;
    if (elapsed === 0) return Math.pow(stability, -w[19]);
    return (
      this.recallGrowth *
      (11 - difficulty) *
      Math.pow(stability, -w[9]) *
      (Math.exp((1 - retrievability) * w[10]) - 1)
    );
  }

  // The stability after a review graded `grade` `elapsed` days after the
  // last one, with `retrievability` the probability of recall then (read
  // only from a day on), and `shared` the grades' shared part when it was
  // worked out.
  stability(
    difficulty: number,
    stability: number,
    elapsed: number,
    retrievability: number,
    grade: Grade,
    shared?: number,
  ): number {
    const { w } = this;
    if (difficulty === 0 && stability === 0) return this.initialStability[grade];
    if (elapsed === 0) {
      const sinc =
        (shared ?? this.sharedPart(difficulty, stability, elapsed, retrievability)) *
        this.shortTermGrowth[grade];
      const masked = grade >= Rating.Hard ? Math.max(sinc, 1.0) : sinc;
      return roundTo(clamp(stability * masked, S_MIN, S_MAX), 8);
    }
    if (grade === Rating.Again) {
      const afterFail = roundTo(
        clamp(
          w[11] *
            Math.pow(difficulty, -w[12]) *
            (Math.pow(stability + 1, w[13]) - 1) *
            Math.exp((1 - retrievability) * w[14]),
          S_MIN,
          S_MAX,
        ),
        8,
      );
      return clamp(roundTo(stability / this.shortTermDrop, 8), S_MIN, afterFail);
    }
    const growth = shared ?? this.sharedPart(difficulty, stability, elapsed, retrievability);
    const hardPenalty = grade === Rating.Hard ? w[15] : 1;
    const easyBound = grade === Rating.Easy ? w[16] : 1;
    return roundTo(clamp(stability * (1 + growth * hardPenalty * easyBound), S_MIN, S_MAX), 8);
  }

  // The days to the next review of a card of `stability` (fuzz off).
  interval(stability: number): number {
    return Math.min(
      Math.max(1, Math.round(stability * this.intervalModifier)),
      this.maximumInterval,
    );
  }
}
