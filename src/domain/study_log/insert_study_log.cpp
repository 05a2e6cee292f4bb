/*
 * Stores one study record and its mistakes over a single pooled connection, inside one
 * transaction. The record is inserted first because the mistake rows refer to its new row id. The
 * commit comes last, so an error at an earlier step is returned with nothing stored.
 */
#include "domain/study_log/insert_study_log.hpp"

namespace quillora::db {

namespace {

Result<> insert_record(Connection& connection, const InsertStudyLog& record) {
  auto insert = connection.prepare(
      "insert into study_logs (file_path, sentence_id, hint_count, audio_count, duration_ms, created_at, "
      "mistake_count, playback_rate, phrase_pauses) values(?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (!insert) return std::unexpected(insert.error());
  if (auto b = insert->bind_text(1, record.file_path); !b) return b;
  if (auto b = insert->bind_text(2, record.sentence_id); !b) return b;
  if (auto b = insert->bind_int64(3, record.hint_count); !b) return b;
  if (auto b = insert->bind_int64(4, record.audio_count); !b) return b;
  if (auto b = insert->bind_int64(5, record.duration_ms); !b) return b;
  if (auto b = insert->bind_int64(6, record.created_at); !b) return b;
  // The count comes from the list itself, so it agrees with the rows insert_mistakes adds: three
  // mistakes store 3 here and three rows there.
  if (auto b = insert->bind_int64(7, static_cast<std::int64_t>(record.mistakes.size())); !b) return b;
  if (auto b = insert->bind_double(8, record.playback_rate); !b) return b;
  if (auto b = insert->bind_int64(9, record.phrase_pauses ? 1 : 0); !b) return b;
  return insert->run();
}

Result<> insert_mistakes(Connection& connection, std::int64_t study_log_id, const std::vector<StudyMistake>& mistakes) {
  if (mistakes.empty()) return {};
  auto insert =
      connection.prepare("insert into study_log_mistakes (study_log_id, position, expected, typed) values(?, ?, ?, ?)");
  if (!insert) return std::unexpected(insert.error());
  for (const auto& mistake : mistakes) {
    // SQLite rejects new bindings on a statement that has been stepped until it is reset, so the
    // one prepared insert needs this call between mistakes.
    if (auto r = insert->reset(); !r) return r;
    if (auto b = insert->bind_int64(1, study_log_id); !b) return b;
    if (auto b = insert->bind_int64(2, mistake.position); !b) return b;
    if (auto b = insert->bind_text(3, mistake.expected); !b) return b;
    if (auto b = insert->bind_text(4, mistake.typed); !b) return b;
    if (auto r = insert->run(); !r) return r;
  }
  return {};
}

}  // namespace

Result<> insert_study_log(Pool& pool, const InsertStudyLog& record) {
  auto connection = pool.acquire();
  if (!connection) return std::unexpected(connection.error());
  Connection& target = **connection;
  auto transaction = Transaction::begin(target);
  if (!transaction) return std::unexpected(transaction.error());
  if (auto r = insert_record(target, record); !r) return r;
  // The row id is read before insert_mistakes starts, because its own inserts on this connection
  // would move last_insert_rowid on to the mistake rows.
  if (auto r = insert_mistakes(target, target.last_insert_rowid(), record.mistakes); !r) return r;
  return transaction->commit();
}

}  // namespace quillora::db
