import { type Card, createEmptyCard, fsrs, Rating } from "ts-fsrs";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  CARDS_STORAGE_KEY,
  pageCardStore,
  parseKeptCards,
  serializeKeptCards,
} from "./pageCardStore";
import type { KeptCard } from "./scheduledCards";

const at = new Date(Date.UTC(2025, 0, 1));
const kept = (count: number, fingerprint: string, card: Card): KeptCard => ({
  count,
  fingerprint,
  due: card.due.getTime(),
  card: () => card,
});
const reviewed = fsrs().next(createEmptyCard(at), at, Rating.Hard).card;
const cards = new Map([
  ["a.yaml\ns1", kept(1, "1.x.y", reviewed)],
  ["b.yaml\ns2", kept(2, "2.z.w", createEmptyCard(at))],
]);
const written = serializeKeptCards(cards);
const rows = (JSON.parse(written) as { rows: unknown[][] }).rows;
const withRows = (...changed: unknown[][]) =>
  JSON.stringify({ ...JSON.parse(written), rows: changed });
const changed = (index: number, value: unknown) =>
  rows[0].map((field, i) => (i === index ? value : field));
// The first row with one of its card's fields changed.
const cardChanged = (index: number, value: string) => {
  const fields = (rows[0][3] as string).split(",");
  fields[index] = value;
  return changed(3, fields.join(","));
};

// The cards as plain values, to be compared.
const plain = (read: Map<string, KeptCard>) =>
  [...read].map(([key, card]) => [key, card.count, card.fingerprint, card.due, card.card()]);

describe("parseKeptCards", () => {
  it("reads back exactly the cards written, and writes them back unchanged", () => {
    const read = parseKeptCards(written);
    expect(plain(read)).toEqual(plain(cards));
    expect(serializeKeptCards(read)).toBe(written);
  });

  it.each<[string, string | null]>([
    ["nothing written", null],
    ["text that is not JSON", written.slice(0, 40)],
    ["JSON of another shape", "[1, 2]"],
    ["another format", written.replace(/"format":"[^"]*"/, '"format":"0"')],
  ])("gives no cards for %s", (_case, text) => {
    expect(parseKeptCards(text).size).toBe(0);
  });

  it.each<[string, unknown[]]>([
    ["a missing field", rows[0].slice(0, 3)],
    ["no reviews", changed(1, 0)],
    ["a count as text", changed(1, "1")],
    ["a key that is not text", changed(0, 5)],
    ["a card that is not text", changed(3, 5)],
    ["no due time", cardChanged(0, "")],
    ["a due time that is not a number", cardChanged(0, "soon")],
  ])("leaves out a row with %s and keeps the others", (_case, row) => {
    expect([...parseKeptCards(withRows(row, rows[1])).keys()]).toEqual(["b.yaml\ns2"]);
  });

  it.each<[string, unknown[]]>([
    ["a stability that is not a number", cardChanged(1, "x")],
    ["an unknown state", cardChanged(8, "7")],
    ["a last review that is not a time", cardChanged(9, "yesterday")],
    ["a field missing", changed(3, (rows[0][3] as string).replace(/,[^,]*$/, ""))],
  ])("gives no card for a card with %s", (_case, row) => {
    expect(parseKeptCards(withRows(row)).get("a.yaml\ns1")?.card()).toBeUndefined();
  });
});

describe("pageCardStore", () => {
  afterEach(() => localStorage.clear());

  it("keeps the cards in the page's local storage", () => {
    pageCardStore.save(cards);
    expect(localStorage.getItem(CARDS_STORAGE_KEY)).toBe(written);
    expect(plain(pageCardStore.load())).toEqual(plain(cards));
  });

  it("leaves no old cards behind when a write fails", () => {
    pageCardStore.save(cards);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    pageCardStore.save(new Map());
    expect(localStorage.getItem(CARDS_STORAGE_KEY)).toBeNull();
  });
});
