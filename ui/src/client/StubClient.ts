import type { Client } from "./Client";

const notImplemented = "Method not implemented.";

function stub<K extends keyof Client>(name: string): Client[K] {
  return ((args: unknown) => {
    console.log(name, args);
    return Promise.reject(new Error(notImplemented));
  }) as unknown as Client[K];
}

// The client a screen gets when none was provided: every call fails. The
// builder methods replace one method each and return the same client.
export class StubClient implements Client {
  diagnose = stub<"diagnose">("diagnose");
  loadConfig = stub<"loadConfig">("load_config");
  saveConfig = stub<"saveConfig">("save_config");
  loadLibraryFiles = stub<"loadLibraryFiles">("load_library_files");
  listVoices = stub<"listVoices">("list_voices");
  speak = stub<"speak">("speak");
  play = stub<"play">("play");
  insertStudyLog = stub<"insertStudyLog">("insert_study_log");
  searchInDictionary = stub<"searchInDictionary">("search_in_dictionary");
  revealLibraryDirectory = stub<"revealLibraryDirectory">("reveal_library_directory");
  returnError = stub<"returnError">("return_error");
  fetchStudyLogSentenceSummaries = stub<"fetchStudyLogSentenceSummaries">(
    "fetch_study_log_sentence_summaries",
  );
  fetchStudyLogFileSummary = stub<"fetchStudyLogFileSummary">("fetch_study_log_file_summary");
  fetchStudyLogFileSummaryDailyStack = stub<"fetchStudyLogFileSummaryDailyStack">(
    "fetch_study_log_file_summary_daily_stack",
  );
  fetchStudyLogDailySummaries = stub<"fetchStudyLogDailySummaries">(
    "fetch_study_log_daily_summaries",
  );
  fetchTotalStudyLogSummary = stub<"fetchTotalStudyLogSummary">("fetch_total_study_log_summary");

  toggleDevtools(): Promise<unknown> {
    throw new Error(notImplemented);
  }

  withFetchStudyLogSentenceSumamries(method: Client["fetchStudyLogSentenceSummaries"]): this {
    this.fetchStudyLogSentenceSummaries = method;
    return this;
  }
  withFetchStudyLogFileSummary(method: Client["fetchStudyLogFileSummary"]): this {
    this.fetchStudyLogFileSummary = method;
    return this;
  }
  withFetchTotalStudyLogSummary(method: Client["fetchTotalStudyLogSummary"]): this {
    this.fetchTotalStudyLogSummary = method;
    return this;
  }
  withFetchStudyLogDailySummaries(method: Client["fetchStudyLogDailySummaries"]): this {
    this.fetchStudyLogDailySummaries = method;
    return this;
  }
  withFetchStudyLogFileSummaryDailyStack(
    method: Client["fetchStudyLogFileSummaryDailyStack"],
  ): this {
    this.fetchStudyLogFileSummaryDailyStack = method;
    return this;
  }
  withSpeak(method: Client["speak"]): this {
    this.speak = method;
    return this;
  }
  withLoadLibraryFiles(method: Client["loadLibraryFiles"]): this {
    this.loadLibraryFiles = method;
    return this;
  }
  withDiagnose(method: Client["diagnose"]): this {
    this.diagnose = method;
    return this;
  }
  withReturnError(method: Client["returnError"]): this {
    this.returnError = method;
    return this;
  }
  withPlay(method: Client["play"]): this {
    this.play = method;
    return this;
  }
}
