import type { FileFilter } from "../../client/fileDialogs";

// What the open dialogs offer for the recording and for the subtitles.
export const mediaFilters: readonly FileFilter[] = [
  {
    name: "音声・動画",
    extensions: ["mp3", "m4a", "aac", "ogg", "opus", "flac", "wav", "mp4", "mkv", "webm", "mov"],
  },
];

export const subtitleFilters: readonly FileFilter[] = [
  { name: "字幕 (SRT, WebVTT)", extensions: ["srt", "vtt"] },
];
