import { toSnakeKeys } from "./keys";
import type { ReviewRecordPageRow, ReviewRecordRow } from "./types";

// A part of the study log held in columns rather than as one object a
// record: each number field in one typed array, each text field as indices
// into the list of its distinct values. A part of thousands of records is
// then a dozen arrays, which move to the schedule's worker by transfer
// (their buffers change hands; nothing is copied) instead of being cloned
// record by record.

// One number a record. Null is the type's largest value (NaN in a
// Float64Array); the smallest type that holds every other value of the part
// exactly is chosen.
export type NumberColumn = Uint8Array | Uint16Array | Uint32Array | Float64Array;

// One text a record: `at[i]` is the index of record i's text in `values`.
export interface TextColumn {
  values: string[];
  at: NumberColumn;
}

export interface RecordColumns {
  count: number;
  // Present when the rows read carried their ids.
  id?: NumberColumn;
  filePath: TextColumn;
  sentenceId: TextColumn;
  hintCount: NumberColumn;
  audioCount: NumberColumn;
  durationMs: NumberColumn;
  createdAt: NumberColumn;
  mistakeCount: NumberColumn;
  playbackRate: NumberColumn;
  phrasePauses: NumberColumn;
}

const NUMBER_FIELDS = [
  "hintCount",
  "audioCount",
  "durationMs",
  "createdAt",
  "mistakeCount",
  "playbackRate",
  "phrasePauses",
] as const;

type NumberField = (typeof NUMBER_FIELDS)[number] | "id";
type TextField = "filePath" | "sentenceId";

// The unsigned types in size order, each with the value that stands for null.
const UNSIGNED = [
  { make: (count: number) => new Uint8Array(count), nullValue: 0xff },
  { make: (count: number) => new Uint16Array(count), nullValue: 0xffff },
  { make: (count: number) => new Uint32Array(count), nullValue: 0xffffffff },
] as const;

// The numbers as a column. True and false are kept as 1 and 0, a missing
// value as null.
export function numberColumn(values: readonly unknown[]): NumberColumn {
  let largest = 0;
  let whole = true;
  for (const value of values) {
    if (value === null || value === undefined) continue;
    const number = Number(value);
    if (!Number.isInteger(number) || number < 0) {
      whole = false;
      break;
    }
    largest = Math.max(largest, number);
  }
  const type = whole ? UNSIGNED.find(({ nullValue }) => largest < nullValue) : undefined;
  const column = type ? type.make(values.length) : new Float64Array(values.length);
  const nullValue = type ? type.nullValue : NaN;
  values.forEach((value, i) => {
    column[i] = value === null || value === undefined ? nullValue : Number(value);
  });
  return column;
}

// Reads record i's number in `column`, or null (the value standing for null
// worked out once, for reading every record).
export function numberReader(column: NumberColumn): (i: number) => number | null {
  if (column instanceof Float64Array) {
    return (i) => {
      const value = column[i];
      return Number.isNaN(value) ? null : value;
    };
  }
  const nullValue = 2 ** (8 * column.BYTES_PER_ELEMENT) - 1;
  return (i) => {
    const value = column[i];
    return value === nullValue ? null : value;
  };
}

// The texts as a column of indices into their distinct values.
export function textColumn(values: readonly string[]): TextColumn {
  const indices = new Map<string, number>();
  const at = values.map((value) => {
    let index = indices.get(value);
    if (index === undefined) indices.set(value, (index = indices.size));
    return index;
  });
  return { values: [...indices.keys()], at: numberColumn(at) };
}

// The rows' fields in columns, each field read from the row under the key
// `keyOf` names for it (the bridge's rows name them in snake_case). The id
// is read when the first row has one.
export function recordColumns(
  records: readonly object[],
  keyOf: (field: NumberField | TextField) => string = (field) => field,
): RecordColumns {
  const rows = records as readonly Readonly<Record<string, unknown>>[];
  const numbers = (field: NumberField) => {
    const key = keyOf(field);
    return numberColumn(rows.map((row) => row[key]));
  };
  const texts = (field: TextField) => {
    const key = keyOf(field);
    return textColumn(rows.map((row) => String(row[key])));
  };
  const columns = Object.fromEntries(NUMBER_FIELDS.map((field) => [field, numbers(field)]));
  const withId = rows.length > 0 && keyOf("id") in rows[0];
  return {
    count: rows.length,
    ...(withId ? { id: numbers("id") } : {}),
    filePath: texts("filePath"),
    sentenceId: texts("sentenceId"),
    ...(columns as Record<(typeof NUMBER_FIELDS)[number], NumberColumn>),
  };
}

// A study log query's answer as the bridge gives it (rows keyed in
// snake_case) in columns, read straight from the rows: no row is converted
// on the way.
export function recordColumnsFromBridge(answer: unknown): RecordColumns {
  if (!Array.isArray(answer)) throw new Error("the study records' answer is not a list of rows");
  return recordColumns(answer as object[], toSnakeKeys.toSnake);
}

// Record i of the columns as a row again.
export function recordAt(columns: RecordColumns, i: number): ReviewRecordRow & { id?: number } {
  const number = (column: NumberColumn) => numberReader(column)(i);
  return {
    ...(columns.id ? { id: number(columns.id)! } : {}),
    filePath: columns.filePath.values[columns.filePath.at[i]],
    sentenceId: columns.sentenceId.values[columns.sentenceId.at[i]],
    hintCount: number(columns.hintCount)!,
    audioCount: number(columns.audioCount)!,
    durationMs: number(columns.durationMs)!,
    createdAt: number(columns.createdAt)!,
    mistakeCount: number(columns.mistakeCount),
    playbackRate: number(columns.playbackRate),
    phrasePauses: number(columns.phrasePauses),
  };
}

// Every record of the columns as rows, in their order.
export function recordRows(columns: RecordColumns): ReviewRecordRow[] {
  return Array.from({ length: columns.count }, (_, i) => recordAt(columns, i));
}

// Where the last record of the columns stands in the log (its time and id),
// for reading the part after it.
export function lastRecordOf(
  columns: RecordColumns,
): Pick<ReviewRecordPageRow, "createdAt" | "id"> {
  const last = columns.count - 1;
  if (last < 0 || !columns.id) throw new Error("the part read has no last record with an id");
  return { createdAt: columns.createdAt[last], id: columns.id[last] };
}

// The buffers of the columns, to be handed over rather than copied: the
// columns cannot be read here afterwards.
export function buffersOf(columns: RecordColumns): ArrayBuffer[] {
  const arrays = [
    columns.id,
    columns.filePath.at,
    columns.sentenceId.at,
    ...NUMBER_FIELDS.map((field) => columns[field]),
  ];
  return arrays.flatMap((array) => (array ? [array.buffer as ArrayBuffer] : []));
}
