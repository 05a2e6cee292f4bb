/*
 * Writes one study record as a row of study_logs, passing the first failure back to the caller.
 */
#include "db/insert_study_log.hpp"

namespace quillora::db {

Result<> insert_study_log(Pool& pool, const InsertStudyLog& record) {
  auto connection = pool.acquire();
  if (!connection) return std::unexpected(connection.error());
  auto insert =
      (*connection)
          ->prepare(
              "insert into study_logs (file_path, sentence_id, hint_count, audio_count, duration_ms, created_at) "
              "values(?, ?, ?, ?, ?, ?)");
  if (!insert) return std::unexpected(insert.error());
  // SQLite numbers parameters from 1, so these indexes must follow the column list above: 3 is
  // hint_count and 6 is created_at.
  if (auto b = insert->bind_text(1, record.file_path); !b) return b;
  if (auto b = insert->bind_text(2, record.sentence_id); !b) return b;
  if (auto b = insert->bind_int64(3, record.hint_count); !b) return b;
  if (auto b = insert->bind_int64(4, record.audio_count); !b) return b;
  if (auto b = insert->bind_int64(5, record.duration_ms); !b) return b;
  if (auto b = insert->bind_int64(6, record.created_at); !b) return b;
  return insert->run();
}

}  // namespace quillora::db
