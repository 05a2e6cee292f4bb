import { createEmptyCard, fsrs } from "ts-fsrs";
import type { LibraryWithMeta, ReviewRecordRow, SentenceInfo } from "../client/types";
import { sentenceKey } from "../screens/practice/PracticeState";
import { gradeFromTyping } from "./grade";

// One study record of a library as the review schedule reads it.
export type ReviewRecord = Omit<ReviewRecordRow, "filePath">;

// The scheduler with its default parameters.
const scheduler = fsrs();

// When a sentence of this length is next due, after its records (oldest
// first) have each been graded and fed to the scheduler in turn.
export function nextReviewAt(sentenceLength: number, records: readonly ReviewRecord[]): number {
  let card = createEmptyCard(new Date(records[0].createdAt));
  for (const record of records) {
    const grade = gradeFromTyping({ sentenceLength, ...record });
    card = scheduler.next(card, new Date(record.createdAt), grade).card;
  }
  return card.due.getTime();
}

function recordsBySentence(records: readonly ReviewRecord[]): Map<string, ReviewRecord[]> {
  const bySentence = new Map<string, ReviewRecord[]>();
  for (const record of records) {
    const group = bySentence.get(record.sentenceId);
    if (group) group.push(record);
    else bySentence.set(record.sentenceId, [record]);
  }
  return bySentence;
}

// The library's sentences whose next review time has passed at `now`, most
// overdue first. `records` are the library's, oldest first; a sentence
// without records has never been studied and is not due.
export function dueSentences(
  sentences: readonly SentenceInfo[],
  records: readonly ReviewRecord[],
  now: number,
): SentenceInfo[] {
  const bySentence = recordsBySentence(records);
  const due: { sentence: SentenceInfo; at: number }[] = [];
  for (const sentence of sentences) {
    const history = bySentence.get(sentenceKey(sentence));
    if (!history) continue;
    const at = nextReviewAt(sentence.text.length, history);
    if (at <= now) due.push({ sentence, at });
  }
  return due.sort((a, b) => a.at - b.at).map(({ sentence }) => sentence);
}

// The due sentences of one library, from the records of all libraries.
export function dueSentencesOfLibrary(
  library: LibraryWithMeta,
  records: readonly ReviewRecordRow[],
  now: number,
): SentenceInfo[] {
  const own = records.filter((record) => record.filePath === library.relativePath);
  return dueSentences(library.library.sentenceInfos, own, now);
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
