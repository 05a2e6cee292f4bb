import type { Grade } from "ts-fsrs";
import { numberReader, type RecordColumns, recordColumns } from "../client/recordColumns";
import type { LibraryWithMeta, ReviewRecordRow, SentenceInfo } from "../client/types";
import { sentenceKey } from "../sentences/sentences";
import { gradeFromTyping, type TypingOutcome } from "./grade";
import { type LogPosition, type ReviewFeed, type Reviews, ScheduledCards } from "./scheduledCards";

// One study record of a library as the review schedule reads it.
export type ReviewRecord = Omit<ReviewRecordRow, "filePath">;

// When each studied sentence of the libraries is next due, by card key
// (cardKey); a sentence never studied has none.
export type DueTimes = ReadonlyMap<string, number>;

// What the schedule reads of a library: its path below the library folder
// and, of each sentence, what its key and its length are made of.
export interface ScheduledLibrary {
  relativePath: string;
  library: { sentenceInfos: readonly Pick<SentenceInfo, "id" | "text">[] };
}

// The libraries as the schedule reads them, without the rest of what was
// loaded (translations, audio paths, titles): what is handed to the schedule's
// worker is copied on the way.
export const scheduledLibraries = (libraries: readonly LibraryWithMeta[]): ScheduledLibrary[] =>
  libraries.map(({ relativePath, library }) => ({
    relativePath,
    library: { sentenceInfos: library.sentenceInfos.map(({ id, text }) => ({ id, text })) },
  }));

// The key of a library's sentence (by its key in the library, as study
// records name it) among the cards of all libraries.
const keyAmongLibraries = (libraryPath: string, sentenceId: string) =>
  `${libraryPath}\n${sentenceId}`;

export const cardKey = (libraryPath: string, sentence: Pick<SentenceInfo, "id" | "text">) =>
  keyAmongLibraries(libraryPath, sentenceKey(sentence));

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
  return new ScheduledCards().dueAt("", reviewsOf(sentenceLength, records), sentenceLength);
}

// The records of consecutive id ranges of the log (each answer oldest
// first, by time then id, the answers in the order of their ranges) in the
// order the log gives them all at once: by time, then id. The sort keeps
// the order of records of the same time, which is the order of their ids.
export function inLogOrder(answers: readonly (readonly ReviewRecordRow[])[]): ReviewRecordRow[] {
  if (answers.length === 1) return [...answers[0]];
  return answers.flat().sort((a, b) => a.createdAt - b.createdAt);
}

// A sentence of the libraries while the records are read: its card key, its
// length, and what is read of its records.
interface SentenceEntry<T> {
  key: string;
  length: number;
  read: T;
}

// The libraries' sentences, each once, by library path and sentence key (so
// a record finds its sentence without a key being built for it).
function sentencesOf<T>(
  libraries: readonly ScheduledLibrary[],
  start: (key: string) => T,
): Map<string, Map<string, SentenceEntry<T>>> {
  const byLibrary = new Map<string, Map<string, SentenceEntry<T>>>();
  for (const { relativePath, library } of libraries) {
    let own = byLibrary.get(relativePath);
    if (!own) byLibrary.set(relativePath, (own = new Map()));
    for (const sentence of library.sentenceInfos) {
      const id = sentenceKey(sentence);
      if (own.has(id)) continue;
      const key = cardKey(relativePath, sentence);
      own.set(id, { key, length: sentence.text.length, read: start(key) });
    }
  }
  return byLibrary;
}

function* entriesOf<T>(byLibrary: Map<string, Map<string, SentenceEntry<T>>>) {
  for (const own of byLibrary.values()) yield* own.values();
}

const keysOf = <T>(byLibrary: Map<string, Map<string, SentenceEntry<T>>>) =>
  new Set(Array.from(entriesOf(byLibrary), ({ key }) => key));

// A computation from every study record, read a part at a time in log order
// (by time, then id): each record is graded and fed to its sentence's card
// as it comes (records of sentences in no library are left out), checked
// against the sentence's kept card on the way, and not held after. Only a
// card a sentence is held while the log is read, whatever its length.
export class EveryRecordRead {
  private readonly byLibrary: Map<string, Map<string, SentenceEntry<ReviewFeed>>>;

  constructor(
    libraries: readonly ScheduledLibrary[],
    private readonly cards: ScheduledCards,
  ) {
    this.byLibrary = sentencesOf(libraries, (key) => cards.feed(key));
  }

  // The next records of the log, in log order after those added before,
  // read from their columns: each record's typing is read into one outcome
  // after another, graded and fed to its sentence's card.
  add(records: RecordColumns): void {
    const libraries = records.filePath.values.map((path) => this.byLibrary.get(path));
    const { at: libraryAt } = records.filePath;
    const { values: sentenceIds, at: sentenceAt } = records.sentenceId;
    const { createdAt } = records;
    const hintCount = numberReader(records.hintCount);
    const audioCount = numberReader(records.audioCount);
    const durationMs = numberReader(records.durationMs);
    const mistakeCount = numberReader(records.mistakeCount);
    const playbackRate = numberReader(records.playbackRate);
    const phrasePauses = numberReader(records.phrasePauses);
    for (let i = 0; i < records.count; i++) {
      const entry = libraries[libraryAt[i]]?.get(sentenceIds[sentenceAt[i]]);
      if (!entry) continue;
      // As the record's row holds them (a null count is read as none).
      const outcome = {
        hintCount: hintCount(i),
        audioCount: audioCount(i),
        durationMs: durationMs(i),
        mistakeCount: mistakeCount(i),
        playbackRate: playbackRate(i),
        phrasePauses: phrasePauses(i),
      } as TypingOutcome;
      entry.read.add(createdAt[i], gradeFromTyping(entry.length, outcome));
    }
  }

  // When every studied sentence of the libraries is next due, the log read
  // up to `position` (nothing when the records read have no known
  // position).
  end(position: LogPosition | undefined): DueTimes {
    const due = new Map<string, number>();
    for (const { key, length, read } of entriesOf(this.byLibrary)) {
      if (read.count === 0) continue;
      // A feed made by cards.feed() goes on from a kept card only once it
      // has read the card back.
      due.set(key, this.cards.dueAfter(key, read, length)!);
    }
    this.cards.settle(keysOf(this.byLibrary), position);
    return due;
  }
}

// When every studied sentence of the libraries is next due, from every study
// record up to `position` (in log order, oldest first).
export function dueTimesFromAll(
  libraries: readonly ScheduledLibrary[],
  records: readonly ReviewRecordRow[],
  position: LogPosition | undefined,
  cards: ScheduledCards,
): DueTimes {
  const read = new EveryRecordRead(libraries, cards);
  read.add(recordColumns(records));
  return read.end(position);
}

// When every studied sentence of the libraries is next due, from the records
// added after the kept cards' extent alone (oldest first, up to `position`),
// or nothing when the kept cards cannot say for some sentence (see
// ScheduledCards.dueAfterExtent) and every record is wanted.
export function dueTimesFromAdded(
  libraries: readonly ScheduledLibrary[],
  added: readonly ReviewRecordRow[],
  position: LogPosition,
  cards: ScheduledCards,
): DueTimes | undefined {
  const byLibrary = sentencesOf(libraries, () => ({ at: [] as number[], grade: [] as Grade[] }));
  for (const record of added) {
    const entry = byLibrary.get(record.filePath)?.get(record.sentenceId);
    if (!entry) continue;
    entry.read.at.push(record.createdAt);
    entry.read.grade.push(gradeFromTyping(entry.length, record));
  }
  const due = new Map<string, number>();
  for (const { key, length, read } of entriesOf(byLibrary)) {
    const at = cards.dueAfterExtent(key, length, read.at.length > 0 ? read : undefined);
    if (at === undefined) return undefined;
    if (at !== null) due.set(key, at);
  }
  cards.settle(keysOf(byLibrary), position);
  return due;
}

// The library's sentences whose next review time has passed at `now`, most
// overdue first.
export function dueSentencesOfLibrary(
  library: LibraryWithMeta,
  dueTimes: DueTimes,
  now: number,
): SentenceInfo[] {
  const due: { sentence: SentenceInfo; at: number }[] = [];
  for (const sentence of library.library.sentenceInfos) {
    const at = dueTimes.get(cardKey(library.relativePath, sentence));
    if (at !== undefined && at <= now) due.push({ sentence, at });
  }
  return due.sort((a, b) => a.at - b.at).map(({ sentence }) => sentence);
}

// How many sentences are due across the libraries.
export function dueCountAcrossLibraries(
  libraries: readonly LibraryWithMeta[],
  dueTimes: DueTimes,
  now: number,
): number {
  return libraries.reduce(
    (sum, library) => sum + dueSentencesOfLibrary(library, dueTimes, now).length,
    0,
  );
}
