import { type Invoke, windowInvoke } from "./bridge";
import type { Client, QueryName } from "./Client";
import { toCamelKeys } from "./keys";
import { commandMethod, queryMethod } from "./methods";
import { queryTemplates } from "./queryTemplates";

// The client the application uses: every method goes through the bridge.
export class CommandClient implements Client {
  constructor(
    private readonly invoke: Invoke = windowInvoke,
    templates: Partial<Record<QueryName, string>> = queryTemplates,
  ) {
    const command = <A extends object, R>(name: string) => commandMethod<A, R>(name, invoke);
    const query = <A extends object, R>(name: QueryName) =>
      queryMethod<A, R>(name, invoke, templates);

    this.diagnose = command("diagnose");
    this.loadConfig = command("load_config");
    this.saveConfig = command("save_config");
    this.loadLibraryFiles = command("load_library_files");
    this.listVoices = command("list_voices");
    this.speak = command("speak");
    this.play = command("play");
    this.insertStudyLog = command("insert_study_log");
    this.searchInDictionary = command("search_in_dictionary");
    this.revealLibraryDirectory = command("reveal_library_directory");
    this.returnError = command("return_error");
    this.fetchStudyLogSentenceSummaries = query("fetch_study_log_sentence_summaries");
    this.fetchStudyLogFileSummary = query("fetch_study_log_file_summary");
    this.fetchStudyLogFileSummaryDailyStack = query("fetch_study_log_file_summary_daily_stack");
    this.fetchStudyLogDailySummaries = query("fetch_study_log_daily_summaries");
    this.fetchTotalStudyLogSummary = query("fetch_total_study_log_summary");
  }

  readonly diagnose: Client["diagnose"];
  readonly loadConfig: Client["loadConfig"];
  readonly saveConfig: Client["saveConfig"];
  readonly loadLibraryFiles: Client["loadLibraryFiles"];
  readonly listVoices: Client["listVoices"];
  readonly speak: Client["speak"];
  readonly play: Client["play"];
  readonly insertStudyLog: Client["insertStudyLog"];
  readonly searchInDictionary: Client["searchInDictionary"];
  readonly revealLibraryDirectory: Client["revealLibraryDirectory"];
  readonly returnError: Client["returnError"];
  readonly fetchStudyLogSentenceSummaries: Client["fetchStudyLogSentenceSummaries"];
  readonly fetchStudyLogFileSummary: Client["fetchStudyLogFileSummary"];
  readonly fetchStudyLogFileSummaryDailyStack: Client["fetchStudyLogFileSummaryDailyStack"];
  readonly fetchStudyLogDailySummaries: Client["fetchStudyLogDailySummaries"];
  readonly fetchTotalStudyLogSummary: Client["fetchTotalStudyLogSummary"];

  // The one plain call: no request wrapper and no logging.
  toggleDevtools(): Promise<unknown> {
    return this.invoke("toggle_devtools", {}).then((result) => toCamelKeys.conv(result));
  }
}
