// The study log as CSV (RFC 4180) for spreadsheet programs: UTF-8 with a
// byte-order mark, CRLF line ends, one row per record after a header.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "domain/study_log/sqlite.hpp"

namespace quillora::db {

// The text and translation of a sentence, when its library is present.
struct SentenceText {
  std::string text;
  std::string translation;
};

// Finds a sentence by the library path as stored and the sentence id.
using SentenceLookup =
    std::function<std::optional<SentenceText>(std::string_view file_path, std::string_view sentence_id)>;

// The header row's column names, in order.
inline constexpr std::string_view kCsvHeader =
    "created_at,library,sentence_id,text,translation,hint_count,audio_count,mistake_count,duration_seconds,"
    "playback_rate";

// One field as RFC 4180 writes it: quoted when it holds a comma, a quote or a
// line break, with quotes doubled.
std::string csv_field(std::string_view value);

// Milliseconds since the epoch as local ISO 8601 time with its offset,
// e.g. "2026-12-17T10:15:30+09:00".
std::string local_iso8601(std::int64_t epoch_ms);

// Every record, oldest first, read in one snapshot; the text with its record count.
struct StudyLogCsv {
  std::string text;
  std::int64_t record_count = 0;
};
Result<StudyLogCsv> study_log_csv(Connection& connection, const SentenceLookup& lookup);

}  // namespace quillora::db
