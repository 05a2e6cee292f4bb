import type { LibraryWithMeta, ReviewRecordRow, SentenceInfo } from "../client/types";
import { sentenceKey } from "../screens/practice/PracticeState";
import { gradeFromTyping } from "./grade";
import { pageCardStore } from "./pageCardStore";
import { ReviewFeed, type Reviews, ScheduledCards } from "./scheduledCards";

// One study record of a library as the review schedule reads it.
export type ReviewRecord = Omit<ReviewRecordRow, "filePath">;

// The cards of every library's sentences, shared by the screens and kept in
// the page's storage from one start of the window to the next.
const sharedCards = new ScheduledCards(pageCardStore);

// Reads the kept cards ahead of the first due list, while the page waits for
// the study records, so that the first computation does not.
export function readScheduledCards(): void {
  sharedCards.read();
}

// Writes the cards made since the last write at once rather than shortly
// after.
export function keepScheduledCards(): void {
  sharedCards.saveNow();
}

// The scheduler's reviews of a sentence of this length: each record graded
// from how it was typed.
function reviewsOf(sentenceLength: number, records: readonly ReviewRecord[]): Reviews {
  return {
    at: records.map((record) => record.createdAt),
    grade: records.map((record) => gradeFromTyping(sentenceLength, record)),
  };
}

// When a sentence of this length is next due, after its records (oldest
// first) have each been graded and fed to the scheduler in turn.
export function nextReviewAt(sentenceLength: number, records: readonly ReviewRecord[]): number {
  return new ScheduledCards().dueAt("", reviewsOf(sentenceLength, records));
}

function groupBy<T>(items: readonly T[], keyOf: (item: T) => string): Map<string, T[]> {
  const groups = new Map<string, T[]>();
  for (const item of items) {
    const key = keyOf(item);
    const group = groups.get(key);
    if (group) group.push(item);
    else groups.set(key, [item]);
  }
  return groups;
}

// A sentence of a library while its records are read.
interface SentenceReviews {
  cardKey: string;
  length: number;
  feed: ReviewFeed;
  due?: number;
}

// The library's sentences whose next review time has passed at `now`, most
// overdue first. `records` are the library's, oldest first; a sentence
// without records has never been studied and is not due. `libraryPath`
// tells the sentences of different libraries apart in the kept cards.
//
// The records are read once, in order, each graded and checked against its
// sentence's kept card as it comes; only the records after those a card was
// made from are held and fed to the scheduler. Records are grouped by
// sentence only for the sentences whose kept card turns out to be stale.
export function dueSentences(
  sentences: readonly SentenceInfo[],
  records: readonly ReviewRecord[],
  now: number,
  libraryPath = "",
): SentenceInfo[] {
  const bySentence = new Map<string, SentenceReviews>();
  for (const sentence of sentences) {
    const key = sentenceKey(sentence);
    if (bySentence.has(key)) continue;
    const cardKey = `${libraryPath}\n${key}`;
    const feed = sharedCards.feed(cardKey);
    bySentence.set(key, { cardKey, length: sentence.text.length, feed });
  }
  for (const record of records) {
    const reviews = bySentence.get(record.sentenceId);
    if (reviews) reviews.feed.add(record.createdAt, gradeFromTyping(reviews.length, record));
  }
  let grouped: Map<string, ReviewRecord[]> | undefined;
  for (const [key, reviews] of bySentence) {
    if (reviews.feed.count === 0) continue;
    reviews.due = sharedCards.dueAfter(reviews.cardKey, reviews.feed);
    if (reviews.due !== undefined) continue;
    grouped ??= groupBy(records, (record) => record.sentenceId);
    reviews.due = sharedCards.dueAt(reviews.cardKey, reviewsOf(reviews.length, grouped.get(key)!));
  }
  const due: { sentence: SentenceInfo; at: number }[] = [];
  for (const sentence of sentences) {
    const at = bySentence.get(sentenceKey(sentence))!.due;
    if (at !== undefined && at <= now) due.push({ sentence, at });
  }
  return due.sort((a, b) => a.at - b.at).map(({ sentence }) => sentence);
}

// The records of all libraries grouped by library, once for each fetched
// list (every library card asks for its own).
const groupedRecords = new WeakMap<readonly ReviewRecordRow[], Map<string, ReviewRecordRow[]>>();

function recordsOfLibrary(records: readonly ReviewRecordRow[], relativePath: string) {
  let byLibrary = groupedRecords.get(records);
  if (!byLibrary) {
    byLibrary = groupBy(records, (record) => record.filePath);
    groupedRecords.set(records, byLibrary);
  }
  return byLibrary.get(relativePath) ?? [];
}

// The due sentences of one library, from the records of all libraries.
export function dueSentencesOfLibrary(
  library: LibraryWithMeta,
  records: readonly ReviewRecordRow[],
  now: number,
): SentenceInfo[] {
  const own = recordsOfLibrary(records, library.relativePath);
  return dueSentences(library.library.sentenceInfos, own, now, library.relativePath);
}

// How many sentences are due across the libraries.
export function dueCountAcrossLibraries(
  libraries: readonly LibraryWithMeta[],
  records: readonly ReviewRecordRow[],
  now: number,
): number {
  return libraries.reduce(
    (sum, library) => sum + dueSentencesOfLibrary(library, records, now).length,
    0,
  );
}
