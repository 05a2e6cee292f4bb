import { type Card, FSRSVersion, type State } from "ts-fsrs";
import type { CardStore, KeptCard } from "./scheduledCards";

// The key of the cards in the page's storage, and the format they are written
// in. Cards made by another version of the scheduler are not reused.
export const CARDS_STORAGE_KEY = "quillora.review.cards";
const FORMAT = `2 ${FSRSVersion}`;

// One card as written: the key, what it was made from, and the card's fields
// as text, due time first. Reading a start's worth of cards is on the due
// list's path: the fields are read only for the cards fed new reviews, and a
// card not fed any is written back as it was read.
type Row = [key: string, count: number, fingerprint: string, card: string];

function cardText(card: Card): string {
  return [
    card.due.getTime(),
    card.stability,
    card.difficulty,
    card.elapsed_days,
    card.scheduled_days,
    card.learning_steps,
    card.reps,
    card.lapses,
    card.state,
    card.last_review?.getTime() ?? "",
  ].join(",");
}

// A number written as text; an empty text is none (not zero).
const numberOf = (text: string) => (text === "" ? NaN : Number(text));

function cardOf(text: string): Card | undefined {
  const fields = text.split(",");
  const lastReview = fields.pop();
  const numbers = fields.map(numberOf);
  if (numbers.length !== 9 || !numbers.every(Number.isFinite)) return undefined;
  const [due, stability, difficulty, elapsed, scheduled, steps, reps, lapses, state] = numbers;
  if (![0, 1, 2, 3].includes(state)) return undefined;
  const last = lastReview ? Number(lastReview) : undefined;
  if (last !== undefined && !Number.isFinite(last)) return undefined;
  return {
    due: new Date(due),
    stability,
    difficulty,
    elapsed_days: elapsed,
    scheduled_days: scheduled,
    learning_steps: steps,
    reps,
    lapses,
    state: state as State,
    last_review: last === undefined ? undefined : new Date(last),
  };
}

// A card as read, its fields read when wanted.
class ReadCard implements KeptCard {
  constructor(
    readonly count: number,
    readonly fingerprint: string,
    readonly due: number,
    readonly text: string,
  ) {}

  card(): Card | undefined {
    return cardOf(this.text);
  }
}

function readCard(row: unknown): ReadCard | undefined {
  if (!Array.isArray(row) || row.length !== 4) return undefined;
  const [key, count, fingerprint, text] = row;
  if (typeof key !== "string" || typeof fingerprint !== "string" || typeof text !== "string") {
    return undefined;
  }
  const due = numberOf(text.slice(0, Math.max(text.indexOf(","), 0)));
  if (!Number.isInteger(count) || count <= 0 || !Number.isFinite(due)) return undefined;
  return new ReadCard(count, fingerprint, due, text);
}

// Reads what was written; anything unreadable, of another format or not a
// card is left out (it is only a shortcut: a card missing is fed afresh).
export function parseKeptCards(text: string | null): Map<string, KeptCard> {
  const cards = new Map<string, KeptCard>();
  if (!text) return cards;
  let kept: unknown;
  try {
    kept = JSON.parse(text);
  } catch {
    return cards;
  }
  const { format, rows } = (kept ?? {}) as { format?: unknown; rows?: unknown };
  if (format !== FORMAT || !Array.isArray(rows)) return cards;
  for (const row of rows) {
    const card = readCard(row);
    if (card) cards.set(row[0], card);
  }
  return cards;
}

export function serializeKeptCards(cards: ReadonlyMap<string, KeptCard>): string {
  const rows: Row[] = [];
  for (const [key, kept] of cards) {
    const text = kept instanceof ReadCard ? kept.text : cardText(kept.card()!);
    rows.push([key, kept.count, kept.fingerprint, text]);
  }
  return JSON.stringify({ format: FORMAT, rows });
}

// The page's local storage, or nothing where the page may not use it.
function pageStorage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

// The cards kept in the page's local storage, which the window keeps from one
// start to the next. A failed write (the storage full or refused) leaves no
// cards behind rather than old ones.
export const pageCardStore: CardStore = {
  load() {
    try {
      return parseKeptCards(pageStorage()?.getItem(CARDS_STORAGE_KEY) ?? null);
    } catch {
      return new Map();
    }
  },
  save(cards) {
    const storage = pageStorage();
    try {
      storage?.setItem(CARDS_STORAGE_KEY, serializeKeptCards(cards));
    } catch {
      storage?.removeItem(CARDS_STORAGE_KEY);
    }
  },
};
