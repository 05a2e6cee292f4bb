import type { Grade } from "ts-fsrs";
import type { LibraryWithMeta, ReviewRecordRow, SentenceInfo } from "../client/types";
import { sentenceKey } from "../screens/practice/PracticeState";
import { gradeFromTyping } from "./grade";
import { pageCardStore } from "./pageCardStore";
import { type Reviews, ScheduledCards } from "./scheduledCards";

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
  const at: number[] = [];
  const grade: Grade[] = [];
  for (const record of records) {
    at.push(record.createdAt);
    grade.push(
      gradeFromTyping({
        sentenceLength,
        mistakeCount: record.mistakeCount,
        hintCount: record.hintCount,
        audioCount: record.audioCount,
        durationMs: record.durationMs,
        playbackRate: record.playbackRate,
      }),
    );
  }
  return { at, grade };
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

// The library's sentences whose next review time has passed at `now`, most
// overdue first. `records` are the library's, oldest first; a sentence
// without records has never been studied and is not due. `libraryPath`
// tells the sentences of different libraries apart in the kept cards.
export function dueSentences(
  sentences: readonly SentenceInfo[],
  records: readonly ReviewRecord[],
  now: number,
  libraryPath = "",
): SentenceInfo[] {
  const bySentence = groupBy(records, (record) => record.sentenceId);
  const due: { sentence: SentenceInfo; at: number }[] = [];
  for (const sentence of sentences) {
    const key = sentenceKey(sentence);
    const history = bySentence.get(key);
    if (!history) continue;
    const reviews = reviewsOf(sentence.text.length, history);
    const at = sharedCards.dueAt(`${libraryPath}\n${key}`, reviews);
    if (at <= now) due.push({ sentence, at });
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
