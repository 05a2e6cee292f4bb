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

// A value of a row as a number: null (or missing, or not a number) as NaN,
// true and false as 1 and 0.
const asNumber = (value: unknown) => (value === null || value === undefined ? NaN : Number(value));

// One field's numbers made into a column in two passes over the rows: every
// value seen first, so that the column is made at once in the smallest type
// that holds them all exactly (no wider copy made and dropped), then each
// value set in it.
class NumberColumnMaker {
  private largest = 0;
  private whole = true;
  private column?: NumberColumn;
  private nullValue = NaN;

  see(value: unknown): void {
    const number = asNumber(value);
    if (Number.isNaN(number) || !this.whole) return;
    if (!Number.isInteger(number) || number < 0) this.whole = false;
    else if (number > this.largest) this.largest = number;
  }

  // The column for `count` values, after every one was seen.
  start(count: number): NumberColumn {
    const type = this.whole
      ? UNSIGNED.find(({ nullValue }) => this.largest < nullValue)
      : undefined;
    this.nullValue = type ? type.nullValue : NaN;
    return (this.column = type ? type.make(count) : new Float64Array(count));
  }

  set(i: number, value: unknown): void {
    const number = asNumber(value);
    this.column![i] = Number.isNaN(number) ? this.nullValue : number;
  }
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

// Texts read one at a time into a column of indices into their distinct
// values, as many as there are records at most.
class TextColumnMaker {
  private readonly indices = new Map<string, number>();
  private readonly at = new NumberColumnMaker();
  private readonly seen: Uint32Array;

  constructor(count: number) {
    this.seen = new Uint32Array(count);
  }

  set(i: number, value: unknown): void {
    const text = String(value);
    let index = this.indices.get(text);
    if (index === undefined) this.indices.set(text, (index = this.indices.size));
    this.seen[i] = index;
  }

  made(): TextColumn {
    this.at.see(Math.max(this.indices.size - 1, 0));
    const at = this.at.start(this.seen.length);
    at.set(this.seen);
    return { values: [...this.indices.keys()], at };
  }
}

// The rows' fields in columns, each field read from the row under the key
// `keyOf` names for it (the bridge's rows name them in snake_case). The id
// is read when the first row has one. Two passes over the rows (each field
// read at a place of its own: every row has the same keys, so each read
// stays quick): the values seen, then set in columns of the types they need.
export function recordColumns(
  records: readonly object[],
  keyOf: (field: NumberField | TextField) => string = (field) => field,
): RecordColumns {
  const rows = records as readonly Readonly<Record<string, unknown>>[];
  const count = rows.length;
  const [id, hint, audio, duration, created, mistakes, rate, pauses] = (
    ["id", ...NUMBER_FIELDS] as const
  ).map(keyOf);
  const [file, sentence] = (["filePath", "sentenceId"] as const).map(keyOf);
  const withId = count > 0 && id in rows[0];
  const ids = new NumberColumnMaker();
  const made = Object.fromEntries(
    NUMBER_FIELDS.map((field) => [field, new NumberColumnMaker()]),
  ) as Record<(typeof NUMBER_FIELDS)[number], NumberColumnMaker>;
  const files = new TextColumnMaker(count);
  const sentences = new TextColumnMaker(count);
  for (let i = 0; i < count; i++) {
    const row = rows[i];
    if (withId) ids.see(row[id]);
    files.set(i, row[file]);
    sentences.set(i, row[sentence]);
    made.hintCount.see(row[hint]);
    made.audioCount.see(row[audio]);
    made.durationMs.see(row[duration]);
    made.createdAt.see(row[created]);
    made.mistakeCount.see(row[mistakes]);
    made.playbackRate.see(row[rate]);
    made.phrasePauses.see(row[pauses]);
  }
  const columns = Object.fromEntries(
    NUMBER_FIELDS.map((field) => [field, made[field].start(count)]),
  ) as Record<(typeof NUMBER_FIELDS)[number], NumberColumn>;
  const idColumn = withId ? ids.start(count) : undefined;
  for (let i = 0; i < count; i++) {
    const row = rows[i];
    if (withId) ids.set(i, row[id]);
    made.hintCount.set(i, row[hint]);
    made.audioCount.set(i, row[audio]);
    made.durationMs.set(i, row[duration]);
    made.createdAt.set(i, row[created]);
    made.mistakeCount.set(i, row[mistakes]);
    made.playbackRate.set(i, row[rate]);
    made.phrasePauses.set(i, row[pauses]);
  }
  return {
    count,
    ...(idColumn ? { id: idColumn } : {}),
    filePath: files.made(),
    sentenceId: sentences.made(),
    ...columns,
  };
}

// A study log query's answer as the bridge gives it (rows keyed in
// snake_case) in columns, read straight from the rows: no row is converted
// on the way.
export function recordColumnsFromBridge(answer: unknown): RecordColumns {
  if (!Array.isArray(answer)) throw new Error("the study records' answer is not a list of rows");
  return recordColumns(answer as object[], toSnakeKeys.toSnake);
}

// Numbers joined by commas, as a packed answer holds them: an empty value
// is null, and so is any text that is not a number (quote()'s NULL). A whole
// number of up to 15 digits, nearly every value, is read digit by digit (no
// string made for it), any other through Number.
function packedNumbers(text: unknown, count: number, field: string): Float64Array {
  const numbers = new Float64Array(count);
  const packed = typeof text === "string" ? text : "";
  let read = 0;
  for (let start = 0; count > 0 && start <= packed.length; read++) {
    let end = packed.indexOf(",", start);
    if (end < 0) end = packed.length;
    if (read < count) numbers[read] = packedNumber(packed, start, end);
    start = end + 1;
  }
  if (read !== count) {
    throw new Error(`the packed ${field} holds ${read} values for ${count} records`);
  }
  return numbers;
}

const ZERO = 48;
const MINUS = 45;

function packedNumber(packed: string, start: number, end: number): number {
  const negative = packed.charCodeAt(start) === MINUS;
  const first = negative ? start + 1 : start;
  if (end > first && end - first <= 15) {
    let number = 0;
    let i = first;
    for (; i < end; i++) {
      const digit = packed.charCodeAt(i) - ZERO;
      if (digit < 0 || digit > 9) break;
      number = number * 10 + digit;
    }
    if (i === end) return negative ? -number : number;
  }
  const value = packed.slice(start, end);
  return value === "" ? NaN : Number(value);
}

function packedNumberColumn(numbers: Float64Array): NumberColumn {
  const maker = new NumberColumnMaker();
  for (const number of numbers) maker.see(number);
  const column = maker.start(numbers.length);
  numbers.forEach((number, i) => maker.set(i, number));
  return column;
}

function packedTextColumn(text: unknown, count: number, field: string): TextColumn {
  const values: unknown = typeof text === "string" ? JSON.parse(text) : undefined;
  if (!Array.isArray(values) || values.length !== count) {
    throw new Error(`the packed ${field} does not hold ${count} texts`);
  }
  const maker = new TextColumnMaker(count);
  values.forEach((value, i) => maker.set(i, value));
  return maker.made();
}

// A part of the study records as a packed answer gives it: one row holding
// the number of records under "count" and each column under its snake_case
// name, the numbers joined by commas, the texts as a JSON array, every
// column in log order (by time, then id). A part out of that order is
// refused rather than fed to the schedule as it stands.
export function recordColumnsFromPacked(answer: unknown): RecordColumns {
  const row = (Array.isArray(answer) && answer.length === 1 ? answer[0] : undefined) as
    Readonly<Record<string, unknown>> | undefined;
  if (!row || typeof row !== "object") {
    throw new Error("the study records' answer is not one row of packed columns");
  }
  const count = Number(row.count);
  if (!Number.isInteger(count) || count < 0) throw new Error("the packed records have no count");
  const numbers = (field: NumberField) =>
    packedNumbers(row[toSnakeKeys.toSnake(field)], count, field);
  const ids = numbers("id");
  const createdAt = numbers("createdAt");
  for (let i = 1; i < count; i++) {
    if (
      createdAt[i] < createdAt[i - 1] ||
      (createdAt[i] === createdAt[i - 1] && ids[i] <= ids[i - 1])
    ) {
      throw new Error("the packed records are not in log order");
    }
  }
  const texts = (field: TextField) =>
    packedTextColumn(row[toSnakeKeys.toSnake(field)], count, field);
  return {
    count,
    id: packedNumberColumn(ids),
    filePath: texts("filePath"),
    sentenceId: texts("sentenceId"),
    ...(Object.fromEntries(
      NUMBER_FIELDS.map((field) => [
        field,
        packedNumberColumn(field === "createdAt" ? createdAt : numbers(field)),
      ]),
    ) as Record<(typeof NUMBER_FIELDS)[number], NumberColumn>),
  };
}

// Which reader turns a query's answer into columns: a row a record, or one
// row of packed columns.
export type RecordAnswerForm = "rows" | "packed";

export const recordColumnsReaders: Record<RecordAnswerForm, (answer: unknown) => RecordColumns> = {
  rows: recordColumnsFromBridge,
  packed: recordColumnsFromPacked,
};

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
