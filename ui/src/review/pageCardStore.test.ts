import { type Card, createEmptyCard, fsrs, Rating } from "ts-fsrs";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CARDS_STORAGE_KEY, pageCardText } from "./cardText";
import { cardStoreOver, parseKeptCards, serializeKeptCards } from "./pageCardStore";
import type { KeptCard, KeptCards } from "./scheduledCards";

const at = new Date(Date.UTC(2025, 0, 1));
const kept = (count: number, fingerprint: string, card: Card): KeptCard => ({
  count,
  fingerprint,
  due: card.due.getTime(),
  lastAt: at.getTime(),
  length: 12,
  card: () => card,
});
const reviewed = fsrs().next(createEmptyCard(at), at, Rating.Hard).card;
const cards = new Map([
  ["a.yaml\ns1", kept(1, "1.x.y", reviewed)],
  ["b.yaml\ns2", kept(2, "2.z.w", createEmptyCard(at))],
]);
const extent = { lastId: 40, signature: "3 60 7", unstudied: new Set(["a.yaml\ns9"]) };
const written = serializeKeptCards({ cards, extent });
const rows = (JSON.parse(written) as { rows: unknown[][] }).rows;
const withRows = (...changed: unknown[][]) =>
  JSON.stringify({ ...JSON.parse(written), rows: changed });
const changed = (index: number, value: unknown) =>
  rows[0].map((field, i) => (i === index ? value : field));
// The first row with one of its card's fields changed.
const cardChanged = (index: number, value: string) => {
  const fields = (rows[0][5] as string).split(",");
  fields[index] = value;
  return changed(5, fields.join(","));
};

// The cards as plain values, to be compared.
const plain = ({ cards: read, extent: readExtent }: KeptCards) => [
  [...read].map(([key, card]) => [
    [key, card.count, card.fingerprint, card.due, card.lastAt, card.length, card.card()],
  ]),
  readExtent,
];

describe("parseKeptCards", () => {
  it("reads back exactly the cards written, and writes them back unchanged", () => {
    const read = parseKeptCards(written);
    expect(plain(read)).toEqual(plain({ cards, extent }));
    expect(serializeKeptCards(read)).toBe(written);
  });

  it.each<[string, string | null]>([
    ["nothing written", null],
    ["text that is not JSON", written.slice(0, 40)],
    ["JSON of another shape", "[1, 2]"],
    ["another format", written.replace(/"format":"[^"]*"/, '"format":"0"')],
    [
      "cards of the format before, without extent, last review or length",
      JSON.stringify({
        format: written.match(/"format":"([^"]*)"/)![1].replace(/^3/, "2"),
        rows: [["a.yaml\ns1", 1, "1.x.y", rows[0][5]]],
      }),
    ],
  ])("gives no cards for %s", (_case, text) => {
    const read = parseKeptCards(text);
    expect(read.cards.size).toBe(0);
    expect(read.extent).toBeUndefined();
  });

  it.each<[string, unknown[]]>([
    ["a missing field", rows[0].slice(0, 5)],
    ["no reviews", changed(1, 0)],
    ["a count as text", changed(1, "1")],
    ["a key that is not text", changed(0, 5)],
    ["a last review that is not a number", changed(3, "then")],
    ["a length that is not a whole number", changed(4, 1.5)],
    ["a card that is not text", changed(5, 5)],
    ["no due time", cardChanged(0, "")],
    ["a due time that is not a number", cardChanged(0, "soon")],
  ])("leaves out a row with %s, keeps the others, and no extent", (_case, row) => {
    const read = parseKeptCards(withRows(row, rows[1]));
    expect([...read.cards.keys()]).toEqual(["b.yaml\ns2"]);
    expect(read.extent).toBeUndefined();
  });

  it.each<[string, unknown]>([
    ["no extent", undefined],
    ["an extent without a last id", { signature: "1", unstudied: [] }],
    ["an extent with a signature that is not text", { lastId: 4, signature: 1, unstudied: [] }],
    [
      "an extent with an unstudied key that is not text",
      { lastId: 4, signature: "1", unstudied: [3] },
    ],
  ])("keeps the cards but not the extent of %s", (_case, writtenExtent) => {
    const read = parseKeptCards(JSON.stringify({ ...JSON.parse(written), extent: writtenExtent }));
    expect(read.cards.size).toBe(2);
    expect(read.extent).toBeUndefined();
  });

  it.each<[string, unknown[]]>([
    ["a stability that is not a number", cardChanged(1, "x")],
    ["an unknown state", cardChanged(8, "7")],
    ["a last review that is not a time", cardChanged(9, "yesterday")],
    ["a field missing", changed(5, (rows[0][5] as string).replace(/,[^,]*$/, ""))],
  ])("gives no card for a card with %s", (_case, row) => {
    expect(parseKeptCards(withRows(row)).cards.get("a.yaml\ns1")?.card()).toBeUndefined();
  });
});

describe("pageCardText", () => {
  afterEach(() => localStorage.clear());
  const pageCardStore = cardStoreOver(pageCardText.read(), (text) => pageCardText.write(text));

  it("keeps the cards in the page's local storage", () => {
    pageCardStore.save({ cards, extent });
    expect(localStorage.getItem(CARDS_STORAGE_KEY)).toBe(written);
    const read = cardStoreOver(pageCardText.read(), () => {}).load();
    expect(plain(read)).toEqual(plain({ cards, extent }));
  });

  it("leaves no old cards behind when a write fails", () => {
    pageCardStore.save({ cards, extent });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    pageCardStore.save({ cards: new Map() });
    expect(localStorage.getItem(CARDS_STORAGE_KEY)).toBeNull();
  });
});
