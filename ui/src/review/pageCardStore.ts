import { type Card, FSRSVersion, type State } from "ts-fsrs";
import type { CardStore, KeptCard, KeptCards, LogExtent } from "./scheduledCards";

// The format the cards are written in. Cards of another format, or made by
// another version of the scheduler, are not reused (one computation from
// every record makes them again).
const FORMAT = `3 ${FSRSVersion}`;

// One card as written: the key, what it was made from (the number of reviews
// and their fingerprint, the last one's time, the sentence's length), and the
// card's fields as text, due time first. Reading a start's worth of cards is
// on the due list's path: the fields are read only for the cards fed new
// reviews, and a card not fed any is written back as it was read.
type Row = [
  key: string,
  count: number,
  fingerprint: string,
  lastAt: number,
  length: number,
  card: string,
];

// The extent as written: the unstudied sentences as a list.
interface WrittenExtent {
  lastId: number;
  signature: string;
  unstudied: string[];
}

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
    readonly lastAt: number,
    public length: number,
    readonly text: string,
  ) {}

  card(): Card | undefined {
    return cardOf(this.text);
  }
}

function readCard(row: unknown): ReadCard | undefined {
  if (!Array.isArray(row) || row.length !== 6) return undefined;
  const [key, count, fingerprint, lastAt, length, text] = row;
  if (typeof key !== "string" || typeof fingerprint !== "string" || typeof text !== "string") {
    return undefined;
  }
  const due = numberOf(text.slice(0, Math.max(text.indexOf(","), 0)));
  if (!Number.isInteger(count) || count <= 0 || !Number.isFinite(due)) return undefined;
  if (!Number.isFinite(lastAt) || !Number.isInteger(length) || length < 0) return undefined;
  return new ReadCard(count, fingerprint, due, lastAt, length, text);
}

function readExtent(written: unknown): LogExtent | undefined {
  const { lastId, signature, unstudied } = (written ?? {}) as Partial<WrittenExtent>;
  if (!Number.isInteger(lastId) || typeof signature !== "string" || !Array.isArray(unstudied)) {
    return undefined;
  }
  if (!unstudied.every((key) => typeof key === "string")) return undefined;
  return { lastId: lastId!, signature, unstudied: new Set(unstudied) };
}

// Reads what was written; anything unreadable, of another format or not a
// card is left out (it is only a shortcut: a card missing is fed afresh).
// Without all of its cards the extent does not hold, and is left out too.
export function parseKeptCards(text: string | null): KeptCards {
  const cards = new Map<string, KeptCard>();
  if (!text) return { cards };
  let kept: unknown;
  try {
    kept = JSON.parse(text);
  } catch {
    return { cards };
  }
  const { format, rows, extent } = (kept ?? {}) as {
    format?: unknown;
    rows?: unknown;
    extent?: unknown;
  };
  if (format !== FORMAT || !Array.isArray(rows)) return { cards };
  for (const row of rows) {
    const card = readCard(row);
    if (card) cards.set(row[0], card);
  }
  if (cards.size !== rows.length) return { cards };
  return { cards, extent: readExtent(extent) };
}

export function serializeKeptCards({ cards, extent }: KeptCards): string {
  const rows: Row[] = [];
  for (const [key, kept] of cards) {
    const text = kept instanceof ReadCard ? kept.text : cardText(kept.card()!);
    rows.push([key, kept.count, kept.fingerprint, kept.lastAt, kept.length, text]);
  }
  const written: WrittenExtent | undefined = extent && {
    lastId: extent.lastId,
    signature: extent.signature,
    unstudied: [...extent.unstudied],
  };
  return JSON.stringify({ format: FORMAT, extent: written, rows });
}

// A card store over the text the cards were last written as (none when
// nothing was): `write` is handed each new text.
export function cardStoreOver(kept: string | null, write: (text: string) => void): CardStore {
  return {
    load: () => parseKeptCards(kept),
    save: (cards) => write(serializeKeptCards(cards)),
  };
}
