import {
  BasicLearningStepsStrategy,
  type Card,
  fsrs,
  type FSRSParameters,
  type Grade,
  Rating,
  S_MIN,
  State,
} from "ts-fsrs";
import { MemoryModel } from "./memoryModel";

// A card after one review: the card `card` becomes when graded `grade` at
// `at` (ms since the epoch).
export type NextCard = (card: Card, at: number, grade: Grade) => Card;

// The same review made on the card itself: `card` becomes the next card, its
// dates (which must be its own: see copyOfCard) set rather than replaced.
// Feeding a sentence's whole history this way makes no object a review that
// lives until the sentence's next one (a new card and its dates would, and
// over a long log such objects are most of what the page's memory holds
// while it reads).
export type StepCard = (card: Card, at: number, grade: Grade) => void;

const DAY_MS = 24 * 60 * 60 * 1000;
const MINUTE_MS = 60 * 1000;

// The learning steps of a state and step, as the scheduler's own strategy
// gives them: for each grade it names, the minutes to the next review and the
// step after.
type StepTable = ReturnType<typeof BasicLearningStepsStrategy>;

// The card one review makes, as the scheduler's `next(card, now, grade).card`
// gives it with these parameters, field for field, without the scheduler's
// machinery around each review (a scheduler object, copies of the card for
// every grade, review logs, date conversions). The memory model's arithmetic
// is the scheduler's, term for term (MemoryModel, made from the scheduler);
// the state machine over it is the scheduler's short-term one with its
// learning steps (BasicLearningStepsStrategy, worked out once for each state
// and step). A review it cannot be sure of (a state or field it does not
// know, a memory state or a time the scheduler would refuse, parameters it
// does not follow) goes to the scheduler itself, errors and all.
//
// The card comes back with the scheduler's fields alone: fields of another
// kind on the card passed in are not carried over.
export function nextCardFor(parameters: Partial<FSRSParameters> = {}): NextCard {
  return copying(cardStepFor(parameters));
}

// The card one review makes, made on the card itself (see StepCard): a
// card's own dates are set in place, and the scheduler's own answer, when it
// is asked, is copied onto it.
export function cardStepFor(parameters: Partial<FSRSParameters> = {}): StepCard {
  const scheduler = fsrs(parameters);
  // Its card's dates are copied too: the next step sets them, and they must
  // be the card's own and not one date for both.
  const bySchedulerItself: StepCard = (card, at, grade) => {
    Object.assign(card, copyOfCard(scheduler.next(card, new Date(at), grade).card));
  };
  const chosen = scheduler.parameters;
  // Fuzz draws on a seed made from each review, and without the short-term
  // the scheduler takes another state machine.
  if (chosen.enable_fuzz || !chosen.enable_short_term) return bySchedulerItself;
  const model = new MemoryModel(scheduler);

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
      next.due.setTime(reviewed + Math.round(minutes) * MINUTE_MS);
    } else {
      next.state = State.Review;
      if (minutes >= 1440) {
        next.learning_steps = nextStep;
        next.due.setTime(reviewed + Math.round(minutes) * MINUTE_MS);
        next.scheduled_days = Math.floor(minutes / 1440);
      } else {
        next.learning_steps = 0;
        const interval = model.interval(next.stability);
        next.scheduled_days = interval;
        next.due.setTime(reviewed + interval * DAY_MS);
      }
    }
  };

  return (card, at, grade) => {
    // As a date holds it (a time past the dates' range is none).
    const reviewed = new Date(at).getTime();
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

    const { difficulty, stability } = card;
    if (!((difficulty === 0 && stability === 0) || (difficulty >= 1 && stability >= S_MIN))) {
      return bySchedulerItself(card, at, grade);
    }
    // The probability of recall now: wanted from a day on.
    const retrievability = elapsed > 0 ? model.retrievability(elapsed, stability) : NaN;
    // Hard, Good and Easy in review are scheduled together, from what their
    // stabilities share.
    const together = state === State.Review && grade !== Rating.Again;
    const shared = together
      ? model.sharedPart(difficulty, stability, elapsed, retrievability)
      : undefined;
    const stabilityAfter = (g: Grade) =>
      model.stability(difficulty, stability, elapsed, retrievability, g, shared);
    // The card's memory moved on as `grade` gives it (everything it is read
    // from was read above); what else changes is set below.
    const next = card;
    next.stability = stabilityAfter(grade);
    next.difficulty = model.difficulty(difficulty, stability, grade);
    next.elapsed_days = elapsed;
    next.reps += 1;
    next.learning_steps = step;
    if (last && last !== next.due) last.setTime(reviewed);
    else next.last_review = new Date(reviewed);

    if (!together) {
      const toState =
        state === State.New ? State.Learning : state === State.Review ? State.Relearning : state;
      applyLearningSteps(next, state, step, grade, reviewed, toState);
      if (state === State.Review) next.lapses += 1;
      return;
    }
    // Hard at most Good, Good at least a day past Hard, Easy at least a day
    // past Good.
    const intervalOf = (g: Grade) =>
      model.interval(g === grade ? next.stability : stabilityAfter(g));
    const goodAlone = intervalOf(Rating.Good);
    const hardDays = Math.min(intervalOf(Rating.Hard), goodAlone);
    const goodDays = Math.max(goodAlone, hardDays + 1);
    const days =
      grade === Rating.Hard
        ? hardDays
        : grade === Rating.Good
          ? goodDays
          : Math.max(intervalOf(Rating.Easy), goodDays + 1);
    next.state = State.Review;
    next.learning_steps = 0;
    next.scheduled_days = days;
    next.due.setTime(reviewed + days * DAY_MS);
  };
}

// A card of the scheduler's fields alone, with dates of its own: what a
// step may change without touching the card it was copied from.
export function copyOfCard(card: Card): Card {
  const date = <D>(value: D) => (value instanceof Date ? new Date(value.getTime()) : value);
  return {
    due: date(card.due),
    stability: card.stability,
    difficulty: card.difficulty,
    elapsed_days: card.elapsed_days,
    scheduled_days: card.scheduled_days,
    reps: card.reps,
    lapses: card.lapses,
    learning_steps: card.learning_steps,
    state: card.state,
    last_review: date(card.last_review),
  };
}

// A step that leaves the card it is given as it was: it steps a copy.
const copying =
  (step: StepCard): NextCard =>
  (card, at, grade) => {
    const next = copyOfCard(card);
    step(next, at, grade);
    return next;
  };

// A review with the scheduler's default parameters (short-term learning
// steps of 1 and 10 minutes, relearning of 10, no fuzz, at most 36,500 days,
// a retention of 0.9), made on the card itself or on a copy.
export const stepCard: StepCard = cardStepFor();
export const nextCard: NextCard = copying(stepCard);
