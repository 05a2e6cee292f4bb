// The records the screens read and send, with the interface's camelCase keys.

export type Empty = Record<string, never>;

export interface TtsFeature {
  getVoice: boolean;
  isSpeaking: boolean;
  pitch: boolean;
  rate: boolean;
  stop: boolean;
  utteranceCallbacks: boolean;
  voice: boolean;
  volume: boolean;
}

export interface Voice {
  id: string;
  name: string;
  language: string;
  // null when the speech service reports none.
  gender: string | null;
}

export interface DiagnoseResponse {
  version: string;
  ttsFeature: TtsFeature;
  ttsVoices: Voice[];
  // The voice that speaks while none is chosen in the settings; null when the
  // speech service's own default does (absent from older answers).
  defaultVoice?: Voice | null;
  // Problems met while collecting the report, and a failed automatic backup.
  errorMessages?: string[];
}

export interface Config {
  libraryRootPath: string;
  voiceId?: string | null;
}

export interface LoadConfigResponse {
  config: Config;
}

export interface SaveConfigRequest {
  config: Config;
}

export interface SentenceInfo {
  id?: string | null;
  text: string;
  translation: string;
  audioPath?: string | null;
}

export interface Library {
  title: string;
  description: string;
  sentenceInfos: SentenceInfo[];
}

export interface LibraryWithMeta {
  path: string;
  relativePath: string;
  filetype: "file" | "zip";
  library: Library;
}

export interface WarningWithPath {
  path: string;
  message: string;
}

export interface LoadLibraryFilesResponse {
  libraryWithMetas: LibraryWithMeta[];
  warnings: WarningWithPath[];
}

export interface ListVoicesResponse {
  voices: Voice[];
  // The voice that speaks while none is chosen: the recommended one.
  defaultVoiceId?: string | null;
}

export interface SpeakRequest {
  text: string;
  // The listening speed; absent means 1.0 (the synthesiser's own rate).
  playbackRate?: number;
  // Sent only when on: a pause between the phrases.
  phrasePauses?: boolean;
  // Sent only when above 1: the text said that many times, 1 s between.
  repeatCount?: number;
}

export interface PlayRequest {
  libraryPath: string;
  sentenceId: string;
  // The listening speed; absent means 1.0 (the recording as it is).
  playbackRate?: number;
  // Sent only when on: each pause of the recording lengthened.
  phrasePauses?: boolean;
  // Sent only for a phrase: the share of the sentence it covers.
  span?: PlaySpan;
  // Sent only when above 1: the clip played that many times, 1 s between.
  repeatCount?: number;
}

// A share of a sentence, 0 to 1 at each end.
export interface PlaySpan {
  fromRatio: number;
  toRatio: number;
}

export interface InsertStudyLogRequest {
  filePath: string;
  sentenceId: string;
  audioCount: number;
  hintCount: number;
  durationMs: number;
  createdAt: number;
  // Sent only when there were mistakes: absent means none.
  mistakes?: StudyMistake[];
  // The listening speed when the sentence was completed; absent means 1.0.
  playbackRate?: number;
  // Sent only when pauses between phrases were on.
  phrasePauses?: boolean;
}

// A key press that turned an on-track input into a wrong one: where in the
// answer (in characters), what the answer holds there, and what was typed.
export interface StudyMistake {
  position: number;
  expected: string;
  typed: string;
}

// The interface's colours: the desktop's choice, or always light or dark.
export type ThemeChoice = "system" | "light" | "dark";

// The learner's preferences, kept beside the settings: the listening speed,
// the daily goal of finished sentences, pauses between phrases, the repeat
// count, the page's zoom and the colour theme. The last four are present
// only when not at their defaults (off, 1, 1.0, "system"); the interface
// leaves them out of what it saves while they are the defaults.
export interface Preferences {
  playbackRate: number;
  dailyGoal: number;
  phrasePauses?: boolean;
  repeatCount?: number;
  zoom?: number;
  theme?: ThemeChoice;
}

export interface SetZoomRequest {
  zoom: number;
}

export interface LoadPreferencesResponse {
  preferences: Preferences;
}

export interface SavePreferencesRequest {
  preferences: Preferences;
}

export interface SearchInDictionaryRequest {
  text: string;
}

export interface FilePathArgs {
  filePath: string;
}

export interface DateRangeArgs {
  fromDate: string;
  toDate: string;
}

export interface FromDateArgs {
  fromDate: string;
}

export type FileDateRangeArgs = FilePathArgs & DateRangeArgs;

// The study records with an id after `afterId` up to `lastId`.
export interface RecordRangeArgs {
  afterId: number;
  lastId: number;
}

// Up to `perRead` study records with an id up to `lastId`, in log order (by
// time, then id) after the record at time `afterAt` with id `afterId`.
export interface RecordPageArgs {
  afterAt: number;
  afterId: number;
  lastId: number;
  perRead: number;
}

// The records with an id up to `keptId` against those after it.
export interface KeptIdArgs {
  keptId: number;
}

export interface StudyLogSentenceSummary {
  sentenceId: string;
  isCompleted: number;
  isStudying: number;
  createdAt: number;
}

export interface StudyLogFileSummary {
  completedSentenceCount: number;
  studyingSentenceCount: number;
}

export interface StudyLogDailySummary {
  date: string;
  sentenceCount: number;
  completedSentenceCount: number;
  studyingSentenceCount: number;
  hintCount: number;
  audioCount: number;
  durationMs: number;
}

export interface TotalStudyLogSummary {
  sentenceCount: number;
  hintCount: number;
  audioCount: number;
  durationMs: number;
  days: number;
}

// One study record as the review schedule reads it: the library's relative
// path and how the sentence was typed. Records from before mistakes and
// speeds were stored have neither.
export interface ReviewRecordRow {
  filePath: string;
  sentenceId: string;
  hintCount: number;
  audioCount: number;
  durationMs: number;
  createdAt: number;
  mistakeCount?: number | null;
  playbackRate?: number | null;
  phrasePauses?: number | null;
}

// A study record as the review schedule reads it, with its id.
export interface ReviewRecordPageRow extends ReviewRecordRow {
  id: number;
}

// One part of the study log's signature: the records with an id up to the
// kept one ("kept") or after it ("after"), counted, with the sums of what the
// review schedule reads of them, and the part's largest id (null when empty).
export interface ReviewLogSignatureRow {
  part: "kept" | "after";
  recordCount: number;
  idSum: number;
  secondSum: number;
  millisecondSum: number;
  placedTimeSum: number;
  hintSum: number;
  audioSum: number;
  mistakeSum: number;
  durationSum: number;
  rateSum: number;
  textSum: number;
  lastId: number | null;
}

// The finished sentences of one local day (YYYY-MM-DD).
export interface StudyDayCount {
  date: string;
  sentenceCount: number;
}

export interface TotalMistakeCount {
  mistakeCount: number;
}

// One mistake of a recent study record: the record, its library's relative
// path, the sentence and the mistake's position in it (in characters).
export interface RecentMistakePosition {
  studyLogId: number;
  filePath: string;
  sentenceId: string;
  position: number;
}

export interface DailyMistakeCount {
  date: string;
  mistakeCount: number;
}

// The value a rejected call carries: the backend's {name, message} record, or
// a plain string from the bridge itself.
export interface BackendError {
  name: string;
  message: string;
}

// One automatic backup of the study log.
export interface Backup {
  path: string;
  // The copy's time, milliseconds since the epoch.
  createdAt: number;
  recordCount: number;
  sizeBytes: number;
}

export interface ListBackupsResponse {
  backups: Backup[];
}

export interface RestoreBackupRequest {
  path: string;
}

export interface ExportStudyLogRequest {
  path: string;
  format: "backup" | "csv";
}

export interface ExportStudyLogResponse {
  recordCount: number;
}

export interface ImportStudyLogRequest {
  path: string;
}

// What an import added, and the settings and preferences the file carried,
// offered to the learner (null when it had none).
export interface ImportStudyLogResponse {
  added: number;
  alreadyPresent: number;
  config: Config | null;
  preferences: Preferences | null;
}

// One sentence of a library being made: its text and translation, and for a
// sentence read from subtitles its span in the media (milliseconds).
export interface NewSentence {
  text: string;
  translation: string;
  startMs?: number;
  endMs?: number;
}

export interface SplitTextIntoSentencesRequest {
  text: string;
  // One line per sentence; null when the text carries its own
  // ("English<TAB>Japanese" lines) or has none.
  translations: string | null;
}

export interface SplitTextIntoSentencesResponse {
  sentences: { text: string; translation: string }[];
}

export interface ReadSubtitlesRequest {
  subtitlePath: string;
  translationPath: string | null;
  // The recording, once chosen: the sentences it is too short for are warned of.
  mediaPath: string | null;
}

export interface PlayMediaSpanRequest {
  mediaPath: string;
  startMs: number;
  endMs: number;
}

export interface TimedSentence {
  text: string;
  translation: string;
  startMs: number;
  endMs: number;
}

export interface ReadSubtitlesResponse {
  sentences: TimedSentence[];
  // What was left out or changed while reading (cues past the media's end…).
  warnings: string[];
}

export interface CreateLibraryRequest {
  title: string;
  sentences: NewSentence[];
  // The recording the clips are cut from; null writes a library without
  // recordings (the synthesiser reads it).
  mediaPath: string | null;
}

export interface CreateLibraryResponse {
  // The new library's path, as the library list reports it.
  path: string;
}

export interface LibraryCreationProgress {
  running: boolean;
  done: number;
  total: number;
}
