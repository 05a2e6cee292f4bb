import type { Client } from "./Client";

// How one client method reaches the native side:
// - "command": the command of that name, with the arguments under "req";
// - "query": a statistics query, rendered from its template and sent as SQL
//   text to fetch_rows_by_query;
// - "plain": the command of that name with an empty argument object, no
//   request wrapper and no logging.
export type MethodRoute =
  | { kind: "command"; command: string }
  | { kind: "query"; query: string }
  | { kind: "plain"; command: string };

const command = <C extends string>(name: C) => ({ kind: "command", command: name }) as const;
const query = <Q extends string>(name: Q) => ({ kind: "query", query: name }) as const;

// Every client method, once. The real client, the stub client and the test
// fakes are all made from this table.
export const clientMethods = {
  diagnose: command("diagnose"),
  loadConfig: command("load_config"),
  saveConfig: command("save_config"),
  loadPreferences: command("load_preferences"),
  savePreferences: command("save_preferences"),
  loadLibraryFiles: command("load_library_files"),
  listVoices: command("list_voices"),
  speak: command("speak"),
  play: command("play"),
  insertStudyLog: command("insert_study_log"),
  searchInDictionary: command("search_in_dictionary"),
  revealLibraryDirectory: command("reveal_library_directory"),
  returnError: command("return_error"),
  toggleDevtools: { kind: "plain", command: "toggle_devtools" },
  fetchStudyLogSentenceSummaries: query("fetch_study_log_sentence_summaries"),
  fetchStudyLogFileSummary: query("fetch_study_log_file_summary"),
  fetchStudyLogFileSummaryDailyStack: query("fetch_study_log_file_summary_daily_stack"),
  fetchStudyLogDailySummaries: query("fetch_study_log_daily_summaries"),
  fetchTotalStudyLogSummary: query("fetch_total_study_log_summary"),
  fetchReviewRecords: query("fetch_review_records"),
  fetchReviewLogSignature: query("fetch_review_log_signature"),
  fetchStudyDayCounts: query("fetch_study_day_counts"),
  fetchStudyLogDailyMistakeCounts: query("fetch_study_log_daily_mistake_counts"),
  fetchTotalMistakeCount: query("fetch_total_mistake_count"),
  fetchRecentMistakePositions: query("fetch_recent_mistake_positions"),
  listBackups: command("list_backups"),
  restoreBackup: command("restore_backup"),
  exportStudyLog: command("export_study_log"),
  importStudyLog: command("import_study_log"),
} as const satisfies Record<keyof Client, MethodRoute>;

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
