// Merging another computer's study log into this one.
#pragma once

#include <cstdint>
#include <filesystem>

#include "base/error.hpp"
#include "domain/study_log/sqlite.hpp"

namespace quillora::db {

struct MergeCounts {
  std::int64_t added = 0;
  std::int64_t already_present = 0;
};

// Adds to the database open on `target` the study records of the database
// file `incoming` (at this build's schema, see prepare_incoming_study_log)
// that it does not hold yet, each with its mistakes. A record is the same
// record when its library path (as stored), sentence id and creation time are
// equal, so merging the same file again adds nothing. One transaction: on
// failure nothing changed.
Result<MergeCounts> merge_study_log(Connection& target, const std::filesystem::path& incoming);

}  // namespace quillora::db
