import { describe, expect, it } from "vitest";
import { fakeBridge } from "../test/fakes";
import { CommandClient } from "./CommandClient";
import { clientMethods, type MethodName, methodNames, type QueryName } from "./methodTable";
import { toSnakeKeys } from "./keys";
import { type RecordColumns, recordRows } from "./recordColumns";
import { packedRecordAnswer } from "../test/studyLog";

// Each query's test template names the query and places its arguments, so
// the SQL text sent shows which template was rendered with which values.
const templates: Record<QueryName, string> = {
  fetch_study_log_sentence_summaries: "sentences {{filePath}}",
  fetch_study_log_file_summary: "file {{filePath}}",
  fetch_study_log_file_summary_daily_stack: "stack {{filePath}} {{fromDate}} {{toDate}}",
  fetch_study_log_daily_summaries: "daily {{fromDate}} {{toDate}}",
  fetch_total_study_log_summary: "total",
  fetch_review_records: "review records {{afterId}} {{lastId}}",
  fetch_review_log_signature: "review signature {{keptId}}",
  fetch_review_record_page: "review page {{afterAt}} {{afterId}} {{lastId}} {{perRead}}",
  fetch_study_day_counts: "day counts",
  fetch_study_log_daily_mistake_counts: "daily mistakes {{fromDate}} {{toDate}}",
  fetch_total_mistake_count: "total mistakes",
  fetch_recent_mistake_positions: "recent mistakes {{fromDate}}",
};

const range = { fromDate: "2024-05-03", toDate: "2024-05-10" };
const sql = (text: string) => ({ req: { sql: text } });

// What each method is called with, and the command and argument object the
// bridge must receive.
const envelopes: Record<MethodName, [args: object | undefined, command: string, sent: object]> = {
  diagnose: [{}, "diagnose", { req: {} }],
  loadConfig: [{}, "load_config", { req: {} }],
  saveConfig: [
    { config: { libraryRootPath: "/l", voiceId: null } },
    "save_config",
    { req: { config: { library_root_path: "/l", voice_id: null } } },
  ],
  loadPreferences: [{}, "load_preferences", { req: {} }],
  savePreferences: [
    { preferences: { playbackRate: 0.8, dailyGoal: 30 } },
    "save_preferences",
    { req: { preferences: { playback_rate: 0.8, daily_goal: 30 } } },
  ],
  setZoom: [{ zoom: 1.2 }, "set_zoom", { req: { zoom: 1.2 } }],
  loadLibraryFiles: [{}, "load_library_files", { req: {} }],
  listVoices: [{}, "list_voices", { req: {} }],
  speak: [{ text: "Hello there" }, "speak", { req: { text: "Hello there" } }],
  play: [
    { libraryPath: "/l/a.zip", sentenceId: "s_1" },
    "play",
    { req: { library_path: "/l/a.zip", sentence_id: "s_1" } },
  ],
  insertStudyLog: [
    {
      filePath: "/l/a.yaml",
      sentenceId: "s1",
      audioCount: 1,
      hintCount: 2,
      durationMs: 3000,
      createdAt: 1715300000000,
    },
    "insert_study_log",
    {
      req: {
        file_path: "/l/a.yaml",
        sentence_id: "s1",
        audio_count: 1,
        hint_count: 2,
        duration_ms: 3000,
        created_at: 1715300000000,
      },
    },
  ],
  searchInDictionary: [{ text: "word" }, "search_in_dictionary", { req: { text: "word" } }],
  revealLibraryDirectory: [{}, "reveal_library_directory", { req: {} }],
  returnError: [{}, "return_error", { req: {} }],
  toggleDevtools: [undefined, "toggle_devtools", {}],
  fetchStudyLogSentenceSummaries: [
    { filePath: "a.yaml" },
    "fetch_rows_by_query",
    sql("sentences 'a.yaml'"),
  ],
  fetchStudyLogFileSummary: [{ filePath: "a.yaml" }, "fetch_rows_by_query", sql("file 'a.yaml'")],
  fetchStudyLogFileSummaryDailyStack: [
    { filePath: "a.yaml", ...range },
    "fetch_rows_by_query",
    sql("stack 'a.yaml' '2024-05-03' '2024-05-10'"),
  ],
  fetchStudyLogDailySummaries: [
    range,
    "fetch_rows_by_query",
    sql("daily '2024-05-03' '2024-05-10'"),
  ],
  fetchTotalStudyLogSummary: [{}, "fetch_rows_by_query", sql("total")],
  fetchReviewRecords: [
    { afterId: 4, lastId: 9 },
    "fetch_rows_by_query",
    sql("review records '4' '9'"),
  ],
  fetchReviewLogSignature: [{ keptId: 4 }, "fetch_rows_by_query", sql("review signature '4'")],
  fetchReviewRecordPage: [
    { afterAt: 1715300000000, afterId: 4, lastId: 9, perRead: 5000 },
    "fetch_rows_by_query",
    sql("review page '1715300000000' '4' '9' '5000'"),
  ],
  fetchStudyDayCounts: [{}, "fetch_rows_by_query", sql("day counts")],
  fetchStudyLogDailyMistakeCounts: [
    range,
    "fetch_rows_by_query",
    sql("daily mistakes '2024-05-03' '2024-05-10'"),
  ],
  fetchTotalMistakeCount: [{}, "fetch_rows_by_query", sql("total mistakes")],
  fetchRecentMistakePositions: [
    { fromDate: "2024-05-03" },
    "fetch_rows_by_query",
    sql("recent mistakes '2024-05-03'"),
  ],
  listBackups: [{}, "list_backups", { req: {} }],
  restoreBackup: [{ path: "/b/s.db" }, "restore_backup", { req: { path: "/b/s.db" } }],
  exportStudyLog: [
    { path: "/o/x.csv", format: "csv" },
    "export_study_log",
    { req: { path: "/o/x.csv", format: "csv" } },
  ],
  importStudyLog: [{ path: "/i/y.db" }, "import_study_log", { req: { path: "/i/y.db" } }],
  splitTextIntoSentences: [
    { text: "One. Two.", translations: null },
    "split_text_into_sentences",
    { req: { text: "One. Two.", translations: null } },
  ],
  readSubtitles: [
    { subtitlePath: "/m/a.en.srt", translationPath: "/m/a.ja.srt", mediaPath: "/m/a.mp4" },
    "read_subtitles",
    {
      req: {
        subtitle_path: "/m/a.en.srt",
        translation_path: "/m/a.ja.srt",
        media_path: "/m/a.mp4",
      },
    },
  ],
  playMediaSpan: [
    { mediaPath: "/m/a.mp4", startMs: 1200, endMs: 2300 },
    "play_media_span",
    { req: { media_path: "/m/a.mp4", start_ms: 1200, end_ms: 2300 } },
  ],
  createLibrary: [
    {
      title: "Talk",
      sentences: [{ text: "Hi.", translation: "やあ。", startMs: 1200, endMs: 2300 }],
      mediaPath: "/m/a.mp4",
    },
    "create_library",
    {
      req: {
        title: "Talk",
        sentences: [{ text: "Hi.", translation: "やあ。", start_ms: 1200, end_ms: 2300 }],
        media_path: "/m/a.mp4",
      },
    },
  ],
  libraryCreationProgress: [{}, "library_creation_progress", { req: {} }],
  cancelLibraryCreation: [{}, "cancel_library_creation", { req: {} }],
};

describe("CommandClient from the method table", () => {
  it.each(methodNames)("%s sends its command with its argument envelope", async (name) => {
    const [args, command, sent] = envelopes[name];
    // The study records' reads answer their records in columns, from a row
    // a record or from one row of packed columns; every other method its
    // answer with the keys in camelCase.
    const route = clientMethods[name];
    const form = "recordColumns" in route ? route.recordColumns : undefined;
    const record = {
      id: 1,
      filePath: "a.yaml",
      sentenceId: "s1",
      hintCount: 2,
      audioCount: 0,
      durationMs: 900,
      createdAt: 5,
      mistakeCount: null,
      playbackRate: 0.75,
      phrasePauses: null,
    };
    const answers = {
      rows: () => [toSnakeKeys.conv(record)],
      packed: () => packedRecordAnswer([record]),
      none: () => ({ some_key: 1 }),
    };
    const bridge = fakeBridge({ [command]: answers[form ?? "none"] });
    const client = new CommandClient(bridge.invoke, templates);

    const call = client[name] as (args?: object) => Promise<unknown>;
    const answered = await call(args);
    expect(form ? recordRows(answered as RecordColumns) : answered).toEqual(
      form ? [record] : { someKey: 1 },
    );

    expect(bridge.calls).toEqual([{ command, args: sent }]);
  });
});
