// Writing one study record.
#pragma once

#include <cstdint>
#include <string>

#include "db/pool.hpp"

namespace quillora::db {

// One row to write: the path relative to the library root and the caller's values, unchanged.
struct InsertStudyLog {
  std::string file_path;
  std::string sentence_id;
  std::int64_t hint_count = 0;
  std::int64_t audio_count = 0;
  std::int64_t duration_ms = 0;
  std::int64_t created_at = 0;
};

Result<> insert_study_log(Pool& pool, const InsertStudyLog& record);

}  // namespace quillora::db
