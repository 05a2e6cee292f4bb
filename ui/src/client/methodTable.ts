import type { Client } from "./Client";
import type { RecordAnswerForm } from "./recordColumns";

// How one client method reaches the native side:
// - "command": the command of that name, with the arguments under "req";
// - "query": a statistics query, rendered from its template and sent as SQL
//   text to fetch_rows_by_query (a `bulk` one, reading many rows, logs their
//   number rather than the rows; one read in `recordColumns`, of the study
//   records, answers them in columns, RecordColumns, read straight from the
//   bridge's answer, a row a record or one row of packed columns);
// - "plain": the command of that name with an empty argument object, no
//   request wrapper and no logging.
// A method whose result the interface keeps in its query cache also names
// the arguments that belong in its cache key (`keyArgs`, in key order): the
// key is the command's or query's name followed by those arguments' values.
export type MethodRoute =
  | { kind: "command"; command: string; keyArgs?: readonly string[] }
  | { kind: "query"; query: string; keyArgs?: readonly string[] }
  | { kind: "plain"; command: string };

// The arguments of one client method.
export type MethodArgs<M extends keyof Client> = Parameters<Client[M]>[0];

// A route whose key arguments are arguments of method M.
type RouteFor<M extends keyof Client> = MethodRoute & {
  keyArgs?: readonly (keyof MethodArgs<M> & string)[];
};

const command = <C extends string>(name: C) => ({ kind: "command", command: name }) as const;
const query = <Q extends string>(name: Q) => ({ kind: "query", query: name }) as const;
// Marks a read as cached, keyed by the named arguments.
const cached = <R extends object, const K extends readonly string[]>(route: R, ...keyArgs: K) =>
  ({ ...route, keyArgs }) as const;
// Marks a read of many rows, logged by their number alone.
const bulk = <R extends object>(route: R) => ({ ...route, bulk: true }) as const;
// Marks a bulk read of study records answered in columns, read from the
// answer in the form its query gives.
const recordColumns = <R extends object, F extends RecordAnswerForm>(route: R, form: F) =>
  ({ ...bulk(route), recordColumns: form }) as const;

// Every client method, once. The real client, the stub client and the test
// fakes are all made from this table.
export const clientMethods = {
  diagnose: cached(command("diagnose")),
  loadConfig: cached(command("load_config")),
  saveConfig: command("save_config"),
  loadPreferences: cached(command("load_preferences")),
  savePreferences: command("save_preferences"),
  setZoom: command("set_zoom"),
  loadLibraryFiles: cached(command("load_library_files")),
  listVoices: cached(command("list_voices")),
  speak: command("speak"),
  play: command("play"),
  insertStudyLog: command("insert_study_log"),
  searchInDictionary: command("search_in_dictionary"),
  revealLibraryDirectory: command("reveal_library_directory"),
  returnError: cached(command("return_error")),
  toggleDevtools: { kind: "plain", command: "toggle_devtools" },
  fetchStudyLogSentenceSummaries: cached(query("fetch_study_log_sentence_summaries"), "filePath"),
  fetchStudyLogFileSummary: cached(query("fetch_study_log_file_summary"), "filePath"),
  fetchStudyLogFileSummaryDailyStack: cached(
    query("fetch_study_log_file_summary_daily_stack"),
    "filePath",
    "fromDate",
    "toDate",
  ),
  // The dates are deliberately not part of the key: one cache entry whatever
  // the range, refreshed with the range of the render that fetches.
  fetchStudyLogDailySummaries: cached(query("fetch_study_log_daily_summaries")),
  fetchTotalStudyLogSummary: cached(query("fetch_total_study_log_summary")),
  // The review schedule reads the records and the signature together, and
  // the cache keeps the due times it makes of them under the records' key.
  fetchReviewRecords: recordColumns(cached(query("fetch_review_records")), "rows"),
  fetchReviewLogSignature: query("fetch_review_log_signature"),
  // The records of a computation from every record, a part at a time: read
  // into the due times' entry, never kept apart. A part is packed: every
  // record of the log crosses the bridge, and as objects they would be most
  // of what the page holds while they come.
  fetchReviewRecordPage: recordColumns(query("fetch_review_record_page"), "packed"),
  fetchStudyDayCounts: cached(query("fetch_study_day_counts")),
  // Keyed like the daily summaries: one entry whatever the range.
  fetchStudyLogDailyMistakeCounts: cached(query("fetch_study_log_daily_mistake_counts")),
  fetchTotalMistakeCount: cached(query("fetch_total_mistake_count")),
  // Keyed like the daily summaries: one entry whatever the first day.
  fetchRecentMistakePositions: cached(query("fetch_recent_mistake_positions")),
  listBackups: cached(command("list_backups")),
  restoreBackup: command("restore_backup"),
  exportStudyLog: command("export_study_log"),
  importStudyLog: command("import_study_log"),
  // Making a library: the sentences of a text or of subtitle files (pure
  // reads, kept per input), the creation itself and its progress.
  splitTextIntoSentences: cached(command("split_text_into_sentences"), "text", "translations"),
  readSubtitles: cached(command("read_subtitles"), "subtitlePath", "translationPath", "mediaPath"),
  // A sentence's stretch of the chosen recording, heard in the preview.
  playMediaSpan: command("play_media_span"),
  createLibrary: command("create_library"),
  libraryCreationProgress: cached(command("library_creation_progress")),
  cancelLibraryCreation: command("cancel_library_creation"),
} as const satisfies { [M in keyof Client]: RouteFor<M> };

export type MethodName = keyof typeof clientMethods;

export const methodNames = Object.keys(clientMethods) as MethodName[];

// One entry of the table, with its literal command or query name.
export type TableRoute = (typeof clientMethods)[MethodName];

type QueryRoute = Extract<TableRoute, { kind: "query" }>;

// The statistics queries, by the name of their template.
export type QueryName = QueryRoute["query"];

export const queryNames: readonly QueryName[] = Object.values(clientMethods)
  .filter((route): route is QueryRoute => route.kind === "query")
  .map((route) => route.query);

// The name a method is logged under: its command's or its query's.
export function routeName(route: TableRoute): string {
  return route.kind === "query" ? route.query : route.command;
}

// A client whose every method is made by `make` from its name and route.
export function clientFromTable(
  make: (name: MethodName, route: TableRoute) => (...args: never[]) => unknown,
): Client {
  const client: Record<string, unknown> = {};
  for (const name of methodNames) client[name] = make(name, clientMethods[name]);
  return client as unknown as Client;
}
