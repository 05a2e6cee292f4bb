import type {
  CreateLibraryRequest,
  CreateLibraryResponse,
  DailyMistakeCount,
  DateRangeArgs,
  DiagnoseResponse,
  Empty,
  ExportStudyLogRequest,
  ExportStudyLogResponse,
  ImportStudyLogRequest,
  ImportStudyLogResponse,
  ListBackupsResponse,
  RestoreBackupRequest,
  FileDateRangeArgs,
  FilePathArgs,
  FromDateArgs,
  InsertStudyLogRequest,
  LibraryCreationProgress,
  KeptIdArgs,
  ListVoicesResponse,
  LoadConfigResponse,
  LoadLibraryFilesResponse,
  LoadPreferencesResponse,
  RecordPageArgs,
  RecordRangeArgs,
  ReviewLogSignatureRow,
  PlayRequest,
  ReadSubtitlesRequest,
  PlayMediaSpanRequest,
  ReadSubtitlesResponse,
  RecentMistakePosition,
  SaveConfigRequest,
  SetZoomRequest,
  SavePreferencesRequest,
  SearchInDictionaryRequest,
  SpeakRequest,
  SplitTextIntoSentencesRequest,
  SplitTextIntoSentencesResponse,
  StudyDayCount,
  StudyLogDailySummary,
  StudyLogFileSummary,
  StudyLogSentenceSummary,
  TotalMistakeCount,
  TotalStudyLogSummary,
} from "./types";
import type { RecordColumns } from "./recordColumns";

// One method per backend operation. Arguments and results carry camelCase
// keys; the client converts them for the bridge.
export interface Client {
  diagnose(args: Empty): Promise<DiagnoseResponse>;
  loadConfig(args: Empty): Promise<LoadConfigResponse>;
  saveConfig(args: SaveConfigRequest): Promise<unknown>;
  loadPreferences(args: Empty): Promise<LoadPreferencesResponse>;
  savePreferences(args: SavePreferencesRequest): Promise<unknown>;
  // Scales the window's page at once; saving the zoom is savePreferences'.
  setZoom(args: SetZoomRequest): Promise<unknown>;
  loadLibraryFiles(args: Empty): Promise<LoadLibraryFilesResponse>;
  listVoices(args: Empty): Promise<ListVoicesResponse>;
  speak(args: SpeakRequest): Promise<unknown>;
  play(args: PlayRequest): Promise<unknown>;
  insertStudyLog(args: InsertStudyLogRequest): Promise<unknown>;
  searchInDictionary(args: SearchInDictionaryRequest): Promise<unknown>;
  revealLibraryDirectory(args: Empty): Promise<unknown>;
  returnError(args: Empty): Promise<unknown>;
  toggleDevtools(): Promise<unknown>;
  fetchStudyLogSentenceSummaries(args: FilePathArgs): Promise<StudyLogSentenceSummary[]>;
  fetchStudyLogFileSummary(args: FilePathArgs): Promise<StudyLogFileSummary[]>;
  fetchStudyLogFileSummaryDailyStack(args: FileDateRangeArgs): Promise<StudyLogDailySummary[]>;
  fetchStudyLogDailySummaries(args: DateRangeArgs): Promise<StudyLogDailySummary[]>;
  fetchTotalStudyLogSummary(args: Empty): Promise<TotalStudyLogSummary[]>;
  // The study records, in columns (those of a page with their ids).
  fetchReviewRecords(args: RecordRangeArgs): Promise<RecordColumns>;
  fetchReviewRecordPage(args: RecordPageArgs): Promise<RecordColumns>;
  fetchReviewLogSignature(args: KeptIdArgs): Promise<ReviewLogSignatureRow[]>;
  fetchStudyDayCounts(args: Empty): Promise<StudyDayCount[]>;
  fetchStudyLogDailyMistakeCounts(args: DateRangeArgs): Promise<DailyMistakeCount[]>;
  fetchTotalMistakeCount(args: Empty): Promise<TotalMistakeCount[]>;
  fetchRecentMistakePositions(args: FromDateArgs): Promise<RecentMistakePosition[]>;
  listBackups(args: Empty): Promise<ListBackupsResponse>;
  restoreBackup(args: RestoreBackupRequest): Promise<unknown>;
  exportStudyLog(args: ExportStudyLogRequest): Promise<ExportStudyLogResponse>;
  importStudyLog(args: ImportStudyLogRequest): Promise<ImportStudyLogResponse>;
  splitTextIntoSentences(
    args: SplitTextIntoSentencesRequest,
  ): Promise<SplitTextIntoSentencesResponse>;
  readSubtitles(args: ReadSubtitlesRequest): Promise<ReadSubtitlesResponse>;
  playMediaSpan(args: PlayMediaSpanRequest): Promise<unknown>;
  createLibrary(args: CreateLibraryRequest): Promise<CreateLibraryResponse>;
  libraryCreationProgress(args: Empty): Promise<LibraryCreationProgress>;
  cancelLibraryCreation(args: Empty): Promise<unknown>;
}

export { type QueryName, queryNames } from "./methodTable";
