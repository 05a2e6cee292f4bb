// Reading the newest study records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "domain/study_log/pool.hpp"

namespace quillora::db {

struct StudyLog {
  std::int64_t id = 0;
  std::string file_path;
  std::string sentence_id;
  std::int64_t hint_count = 0;
  std::int64_t audio_count = 0;
  std::int64_t duration_ms = 0;
  std::int64_t created_at = 0;

  Json to_json() const;
};

// The `limit` records with the greatest `created_at`, newest first (a negative limit: all).
Result<std::vector<StudyLog>> fetch_study_logs(Pool& pool, std::int32_t limit);

}  // namespace quillora::db
