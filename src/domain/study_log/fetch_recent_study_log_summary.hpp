// Per-day totals of the recent days (days counted in UTC).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "domain/study_log/pool.hpp"

namespace quillora::db {

struct RecentStudyLogSummary {
  std::string date;  // YYYY-MM-DD
  std::int64_t sentence_count = 0;
  std::int64_t hint_count = 0;
  std::int64_t audio_count = 0;
  std::int64_t duration_ms = 0;

  Json to_json() const;
};

// One row per UTC day with records, oldest first, for the days whose start
// lies at most `days` days before `now` (a date-time text SQLite reads, "now" by default).
Result<std::vector<RecentStudyLogSummary>> fetch_recent_study_log_summary(Pool& pool, std::int32_t days,
                                                                          const std::string& now = "now");

}  // namespace quillora::db
