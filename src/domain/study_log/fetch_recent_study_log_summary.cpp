#include "domain/study_log/fetch_recent_study_log_summary.hpp"

namespace quillora::db {

namespace {

// The first condition on created_at is implied by the second (a record's day
// starts at most `days` days before now, so the record itself is no earlier
// than that, less a margin for the truncating division of negative times);
// it only lets the created_at index narrow the rows.
constexpr const char* kSummarySql = R"(select
  date(created_at / 1000, 'unixepoch') as date,
  count(*) as sentence_count,
  sum(hint_count) as hint_count,
  sum(audio_count) as audio_count,
  sum(duration_ms) as duration_ms
from study_logs
where created_at >= (unixepoch(?1) - (?2 + 2) * 86400) * 1000
  and julianday(?1) - julianday(date(created_at / 1000, 'unixepoch')) <= ?2
group by date
order by date asc)";

}  // namespace

Json RecentStudyLogSummary::to_json() const {
  Json out = Json::object();
  out["date"] = date;
  out["sentence_count"] = sentence_count;
  out["hint_count"] = hint_count;
  out["audio_count"] = audio_count;
  out["duration_ms"] = duration_ms;
  return out;
}

Result<std::vector<RecentStudyLogSummary>> fetch_recent_study_log_summary(Pool& pool, std::int32_t days,
                                                                          const std::string& now) {
  auto connection = pool.acquire();
  if (!connection) return std::unexpected(connection.error());
  auto select = (*connection)->prepare(kSummarySql);
  if (!select) return std::unexpected(select.error());
  if (auto b = select->bind_text(1, now); !b) return std::unexpected(b.error());
  if (auto b = select->bind_int64(2, days); !b) return std::unexpected(b.error());
  std::vector<RecentStudyLogSummary> summaries;
  for (;;) {
    auto row = select->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    summaries.push_back(RecentStudyLogSummary{select->column_text(0), select->column_int64(1), select->column_int64(2),
                                              select->column_int64(3), select->column_int64(4)});
  }
  return summaries;
}

}  // namespace quillora::db
