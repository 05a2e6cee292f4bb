import type { Client } from "../client/Client";
import { recordColumns } from "../client/recordColumns";
import type { ReviewLogSignatureRow, ReviewRecordRow } from "../client/types";

// A study record as the log holds it, with its id.
export type LoggedRecord = ReviewRecordRow & { id: number };

// One part of the signature, summed as the template sums it.
function signaturePart(
  part: ReviewLogSignatureRow["part"],
  records: readonly LoggedRecord[],
): ReviewLogSignatureRow {
  const sum = (term: (record: LoggedRecord) => number) =>
    records.reduce((total, record) => total + term(record), 0);
  return {
    part,
    recordCount: records.length,
    idSum: sum(({ id }) => id),
    secondSum: sum(({ createdAt }) => Math.trunc(createdAt / 1000)),
    millisecondSum: sum(({ createdAt }) => createdAt % 1000),
    placedTimeSum: sum(({ id, createdAt }) => (id % 4096) * (createdAt % 4096)),
    hintSum: sum(({ hintCount }) => hintCount),
    audioSum: sum(({ audioCount }) => audioCount),
    mistakeSum: sum(({ mistakeCount }) => mistakeCount ?? 0),
    durationSum: sum(({ durationMs }) => durationMs),
    rateSum: sum(({ playbackRate }) => Math.round((playbackRate ?? 1) * 1000)),
    textSum: sum(
      ({ filePath, sentenceId }) =>
        filePath.length * 65536 +
        sentenceId.length * 256 +
        (sentenceId.codePointAt(sentenceId.length - 1) ?? 0),
    ),
    lastId: records.length > 0 ? Math.max(...records.map(({ id }) => id)) : null,
  };
}

// The two review queries of the client, answered from `records` as the
// database answers them (the records read into columns, as the client reads
// them): the signature of the records up to an id and after
// it, the records in an id range, oldest first, and a part of the records in
// log order after a given one. Records without an id
// are numbered in the order given.
export function studyLogClient(
  records: readonly (ReviewRecordRow | LoggedRecord)[],
): Pick<Client, "fetchReviewLogSignature" | "fetchReviewRecords" | "fetchReviewRecordPage"> {
  const logged = records.map((record, i) => ({ id: i + 1, ...record }));
  return {
    fetchReviewLogSignature: ({ keptId }) =>
      Promise.resolve([
        signaturePart(
          "kept",
          logged.filter(({ id }) => id <= keptId),
        ),
        signaturePart(
          "after",
          logged.filter(({ id }) => id > keptId),
        ),
      ]),
    fetchReviewRecords: ({ afterId, lastId }) =>
      Promise.resolve(
        recordColumns(
          logged
            .filter(({ id }) => id > afterId && id <= lastId)
            .sort((a, b) => a.createdAt - b.createdAt || a.id - b.id)
            .map(({ id: _id, ...record }) => record),
        ),
      ),
    fetchReviewRecordPage: ({ afterAt, afterId, lastId, perRead }) =>
      Promise.resolve(
        recordColumns(
          logged
            .filter(
              ({ id, createdAt }) =>
                id <= lastId && (createdAt > afterAt || (createdAt === afterAt && id > afterId)),
            )
            .sort((a, b) => a.createdAt - b.createdAt || a.id - b.id)
            .slice(0, perRead),
        ),
      ),
  };
}

// A part of the log as the record page's query answers it through the
// bridge: one row of packed columns (the numbers joined by commas, an empty
// value for null and NULL for a null playback rate, the texts as JSON
// arrays), the records in the order given.
export function packedRecordAnswer(records: readonly LoggedRecord[]): object[] {
  const numbers = (value: (record: LoggedRecord) => number | null | undefined, nullText = "") =>
    records.length === 0
      ? null
      : records.map((record) => String(value(record) ?? nullText)).join(",");
  return [
    {
      count: records.length,
      id: numbers(({ id }) => id),
      file_path: JSON.stringify(records.map(({ filePath }) => filePath)),
      sentence_id: JSON.stringify(records.map(({ sentenceId }) => sentenceId)),
      hint_count: numbers(({ hintCount }) => hintCount),
      audio_count: numbers(({ audioCount }) => audioCount),
      duration_ms: numbers(({ durationMs }) => durationMs),
      created_at: numbers(({ createdAt }) => createdAt),
      mistake_count: numbers(({ mistakeCount }) => mistakeCount),
      playback_rate: numbers(({ playbackRate }) => playbackRate, "NULL"),
      phrase_pauses: numbers(({ phrasePauses }) => phrasePauses),
    },
  ];
}
