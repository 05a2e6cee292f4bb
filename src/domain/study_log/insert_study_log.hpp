// Writing one study record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "domain/study_log/pool.hpp"

namespace quillora::db {

// A key press that made an on-track answer wrong: where (in characters of the
// answer), what the answer holds there, and what was typed.
struct StudyMistake {
  std::int64_t position = 0;
  std::string expected;
  std::string typed;
};

// One row to write: the path relative to the library root and the caller's values, unchanged.
struct InsertStudyLog {
  std::string file_path;
  std::string sentence_id;
  std::int64_t hint_count = 0;
  std::int64_t audio_count = 0;
  std::int64_t duration_ms = 0;
  std::int64_t created_at = 0;
  std::vector<StudyMistake> mistakes = {};
  double playback_rate = 1.0;
  bool phrase_pauses = false;  // stored as 0 or 1
};

// Writes the record, its mistake count and its mistakes in one transaction:
// all of it or nothing.
Result<> insert_study_log(Pool& pool, const InsertStudyLog& record);

}  // namespace quillora::db
