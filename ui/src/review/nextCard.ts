import {
  BasicLearningStepsStrategy,
  type Card,
  FSRSAlgorithm,
  fsrs,
  type FSRSParameters,
  type Grade,
  Rating,
  State,
} from "ts-fsrs";

// A card after one review: the card `card` becomes when graded `grade` at
// `at` (ms since the epoch).
export type NextCard = (card: Card, at: number, grade: Grade) => Card;

const DAY_MS = 24 * 60 * 60 * 1000;
const MINUTE_MS = 60 * 1000;

// The learning steps of a state and step, as the scheduler's own strategy
// gives them: for each grade it names, the minutes to the next review and the
// step after.
type StepTable = ReturnType<typeof BasicLearningStepsStrategy>;

// The scheduler's arithmetic (the algorithm's own methods) over a plain copy
// of its parameters: the scheduler holds them behind a Proxy that watches for
// changes, which costs on every read, and these never change.
class FixedParameterAlgorithm extends FSRSAlgorithm {
  constructor(parameters: Partial<FSRSParameters>) {
    super(parameters);
    this.param = { ...this.param };
  }
}

// The card one review makes, as the scheduler's `next(card, now, grade).card`
// gives it with these parameters, field for field, without the scheduler's
// machinery around each review (a scheduler object, copies of the card for
// every grade, review logs, date conversions). The memory model's arithmetic
// is the scheduler's own (its next_state, next_interval and forgetting_curve,
// on an algorithm made from the same parameters);
// only the state machine over it is written here: the short-term scheduler
// with its learning steps. A review it cannot be sure of (a state or field it
// does not know, a time the scheduler would refuse, parameters it does not
// follow) goes to the scheduler itself, errors and all.
//
// The card comes back with the scheduler's fields alone: fields of another
// kind on the card passed in are not carried over.
export function nextCardFor(parameters: Partial<FSRSParameters> = {}): NextCard {
  const scheduler = fsrs(parameters);
  const bySchedulerItself: NextCard = (card, at, grade) =>
    scheduler.next(card, new Date(at), grade).card;
  const chosen = scheduler.parameters;
  // Fuzz draws on a seed made from each review, and without the short-term
  // the scheduler takes another state machine.
  if (chosen.enable_fuzz || !chosen.enable_short_term) return bySchedulerItself;
  const algorithm = new FixedParameterAlgorithm(parameters);

  // The strategy parses the step texts again at each call; its answer
  // depends on the state and step alone.
  const stepTables = new Map<number, StepTable>();
  const stepTable = (state: State, step: number): StepTable => {
    const key = step * 4 + state;
    let table = stepTables.get(key);
    if (!table) {
      table = BasicLearningStepsStrategy(chosen, state, step);
      stepTables.set(key, table);
    }
    return table;
  };

  // A card of `state` at learning step `step` graded `grade`, its memory
  // already moved on (`next`): the learning steps decide when it is due, or
  // when they have none for the grade, it goes to review by its stability.
  const applyLearningSteps = (
    next: Card,
    state: State,
    step: number,
    grade: Grade,
    reviewed: number,
    toState: State,
  ): void => {
    const named = stepTable(state, step)[grade];
    const minutes = Math.max(0, named?.scheduled_minutes ?? 0);
    const nextStep = Math.max(0, named?.next_step ?? 0);
    if (minutes > 0 && minutes < 1440) {
      next.learning_steps = nextStep;
      next.scheduled_days = 0;
      next.state = toState;
      next.due = new Date(reviewed + Math.round(minutes) * MINUTE_MS);
    } else {
      next.state = State.Review;
      if (minutes >= 1440) {
        next.learning_steps = nextStep;
        next.due = new Date(reviewed + Math.round(minutes) * MINUTE_MS);
        next.scheduled_days = Math.floor(minutes / 1440);
      } else {
        next.learning_steps = 0;
        const interval = algorithm.next_interval(next.stability, next.elapsed_days);
        next.scheduled_days = interval;
        next.due = new Date(reviewed + interval * DAY_MS);
      }
    }
  };

  return (card, at, grade) => {
    const reviewedAt = new Date(at);
    const reviewed = reviewedAt.getTime();
    const { state, last_review: last } = card;
    const step = card.learning_steps || 0;
    if (
      reviewed !== reviewed ||
      !(grade === 1 || grade === 2 || grade === 3 || grade === 4) ||
      !(
        state === State.New ||
        state === State.Learning ||
        state === State.Review ||
        state === State.Relearning
      ) ||
      !(card.due instanceof Date) ||
      !(last === undefined || last === null || last instanceof Date) ||
      !(Number.isSafeInteger(step) && step >= 0)
    ) {
      return bySchedulerItself(card, at, grade);
    }
    // Whole days between the last review and this one, counted in UTC days.
    const elapsed =
      state !== State.New && last
        ? Math.floor(reviewed / DAY_MS) - Math.floor(last.getTime() / DAY_MS)
        : 0;
    // A review before the last one (or a last review at no time) is refused
    // by the scheduler.
    if (!(elapsed >= 0)) return bySchedulerItself(card, at, grade);

    const memory = { difficulty: card.difficulty, stability: card.stability };
    // The card with its memory moved on as `grade` gives it; what else
    // changes is set below.
    const graded = (g: Grade, retrievability?: number): Card => {
      const { difficulty, stability } = algorithm.next_state(memory, elapsed, g, retrievability);
      return {
        due: card.due,
        stability,
        difficulty,
        elapsed_days: elapsed,
        scheduled_days: card.scheduled_days,
        reps: card.reps + 1,
        lapses: card.lapses,
        learning_steps: step,
        state,
        last_review: reviewedAt,
      };
    };

    if (state !== State.Review) {
      const next = graded(grade);
      const toState = state === State.New ? State.Learning : state;
      applyLearningSteps(next, state, step, grade, reviewed, toState);
      return next;
    }

    const retrievability = algorithm.forgetting_curve(elapsed, card.stability);
    if (grade === Rating.Again) {
      const next = graded(grade, retrievability);
      applyLearningSteps(next, state, step, grade, reviewed, State.Relearning);
      next.lapses += 1;
      return next;
    }
    // Hard, Good and Easy are scheduled together: Hard at most Good, Good at
    // least a day past Hard, Easy at least a day past Good.
    const intervalOf = (g: Grade) =>
      algorithm.next_interval(
        algorithm.next_state(memory, elapsed, g, retrievability).stability,
        elapsed,
      );
    const next = graded(grade, retrievability);
    const goodAlone =
      grade === Rating.Good
        ? algorithm.next_interval(next.stability, elapsed)
        : intervalOf(Rating.Good);
    const hardAlone =
      grade === Rating.Hard
        ? algorithm.next_interval(next.stability, elapsed)
        : intervalOf(Rating.Hard);
    const hardDays = Math.min(hardAlone, goodAlone);
    const goodDays = Math.max(goodAlone, hardDays + 1);
    const days =
      grade === Rating.Hard
        ? hardDays
        : grade === Rating.Good
          ? goodDays
          : Math.max(algorithm.next_interval(next.stability, elapsed), goodDays + 1);
    next.state = State.Review;
    next.learning_steps = 0;
    next.scheduled_days = days;
    next.due = new Date(reviewed + days * DAY_MS);
    return next;
  };
}

// The next card with the scheduler's default parameters (short-term
// learning steps of 1 and 10 minutes, relearning of 10, no fuzz, at most
// 36,500 days, a retention of 0.9).
export const nextCard: NextCard = nextCardFor();
