/*
 * Reads the newest study records over a pooled connection into structs, each of which can be
 * turned into a JSON object. The first database error ends the read and discards the rows gathered
 * so far; an empty table gives an empty list.
 */
#include "domain/study_log/fetch_study_log.hpp"

namespace quillora::db {

Json StudyLog::to_json() const {
  Json out = Json::object();
  out["id"] = id;
  out["file_path"] = file_path;
  out["sentence_id"] = sentence_id;
  out["hint_count"] = hint_count;
  out["audio_count"] = audio_count;
  out["duration_ms"] = duration_ms;
  out["created_at"] = created_at;
  return out;
}

Result<std::vector<StudyLog>> fetch_study_logs(Pool& pool, std::int32_t limit) {
  auto connection = pool.acquire();
  if (!connection) return std::unexpected(connection.error());
  auto select = (*connection)->prepare("select * from study_logs order by created_at desc limit ?");
  if (!select) return std::unexpected(select.error());
  if (auto b = select->bind_int64(1, limit); !b) return std::unexpected(b.error());
  std::vector<StudyLog> logs;
  for (;;) {
    auto row = select->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    // Cells are taken by position from `select *`, so the first seven columns of study_logs must
    // stay in this order. Columns after them are not read.
    logs.push_back(StudyLog{select->column_int64(0), select->column_text(1), select->column_text(2),
                            select->column_int64(3), select->column_int64(4), select->column_int64(5),
                            select->column_int64(6)});
  }
  return logs;
}

}  // namespace quillora::db
