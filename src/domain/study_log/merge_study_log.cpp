/*
 * Adds the records of a second database file to an open one by attaching that file as `incoming`
 * and copying with SQL inside one transaction. Temporary tables carry the state between the steps:
 * merge_incoming lists the records to add, merge_added lists the ids they received, and the shared
 * number `k` joins the two so that mistakes follow their record. The steps must keep their order,
 * since each reads what the one before it wrote. The work tables and the attachment are removed at
 * the end, after success or failure.
 */
#include "domain/study_log/merge_study_log.hpp"

namespace quillora::db {

namespace {

// The incoming records that the target lacks, numbered 1, 2, ... in the
// order of their incoming ids; the records added for them are numbered the
// same way in the order of their new ids, which pairs each new record with
// the incoming one whose mistakes it takes.
constexpr std::string_view kMerge = R"(
create temp table merge_incoming(k integer primary key, source_id integer not null);
insert into temp.merge_incoming(source_id)
  select s.id from incoming.study_logs s
  where not exists (
    select 1 from main.study_logs t
    where t.file_path = s.file_path and t.sentence_id = s.sentence_id and t.created_at = s.created_at)
  order by s.id;
)";

// The ids are left out so that the target assigns its own. Inserting in the order of `k` makes the
// new ids rise with `k`, which the numbering in kNumberAdded relies on.
constexpr std::string_view kAddRecords = R"(
insert into main.study_logs
  (file_path, sentence_id, hint_count, audio_count, duration_ms, created_at, mistake_count, playback_rate,
   phrase_pauses)
  select s.file_path, s.sentence_id, s.hint_count, s.audio_count, s.duration_ms, s.created_at,
         s.mistake_count, s.playback_rate, s.phrase_pauses
  from temp.merge_incoming n join incoming.study_logs s on s.id = n.source_id
  order by n.k;
)";

// The key `k` is filled in by SQLite as 1, 2 and so on. If the target's greatest id was 40 and
// incoming records 3 and 7 were added as 41 and 42, then 41 gets number 1 and 42 number 2,
// matching 3 and 7 in merge_incoming.
constexpr std::string_view kNumberAdded =
    "insert into temp.merge_added(id) select id from main.study_logs where id > ?1 order by id";

// A record without mistakes finds no partner in the last join and adds nothing here.
constexpr std::string_view kCopyMistakes = R"(
insert into main.study_log_mistakes (study_log_id, position, expected, typed)
  select a.id, m.position, m.expected, m.typed
  from temp.merge_incoming n
  join temp.merge_added a on a.k = n.k
  join incoming.study_log_mistakes m on m.study_log_id = n.source_id
  order by n.k, m.id;
)";

constexpr std::string_view kDropWork =
    "drop table if exists temp.merge_incoming; drop table if exists temp.merge_added;";

Result<std::int64_t> single_integer(Connection& connection, std::string_view sql) {
  auto statement = connection.prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  auto row = statement->step();
  if (!row) return std::unexpected(row.error());
  return *row ? statement->column_int64(0) : 0;
}

Result<MergeCounts> merge_attached(Connection& target) {
  // A work table left on this connection would make the `create temp table` statements fail.
  if (auto dropped = target.execute(kDropWork); !dropped) return std::unexpected(dropped.error());
  auto transaction = Transaction::begin(target);
  if (!transaction) return std::unexpected(transaction.error());
  // Read before the insert, as it divides old records from new ones, and inside the transaction,
  // so that no other connection's record can slip in above it and be numbered as added.
  auto last_id = single_integer(target, "select coalesce(max(id), 0) from main.study_logs");
  if (!last_id) return std::unexpected(last_id.error());
  auto incoming_count = single_integer(target, "select count(*) from incoming.study_logs");
  if (!incoming_count) return std::unexpected(incoming_count.error());
  if (auto r = target.execute(kMerge); !r) return std::unexpected(r.error());
  auto added = single_integer(target, "select count(*) from temp.merge_incoming");
  if (!added) return std::unexpected(added.error());
  if (auto r = target.execute(kAddRecords); !r) return std::unexpected(r.error());
  if (auto r = target.execute("create temp table merge_added(k integer primary key, id integer not null)"); !r) {
    return std::unexpected(r.error());
  }
  // Preparing fails if merge_added does not exist, so the table is created first.
  auto number = target.prepare(kNumberAdded);
  if (!number) return std::unexpected(number.error());
  if (auto b = number->bind_int64(1, *last_id); !b) return std::unexpected(b.error());
  if (auto r = number->run(); !r) return std::unexpected(r.error());
  if (auto r = target.execute(kCopyMistakes); !r) return std::unexpected(r.error());
  if (auto r = target.execute(kDropWork); !r) return std::unexpected(r.error());
  if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
  // With 10 incoming records of which 4 were lacking, this answers 4 added and 6 already present.
  return MergeCounts{*added, *incoming_count - *added};
}

}  // namespace

Result<MergeCounts> merge_study_log(Connection& target, const std::filesystem::path& incoming) {
  auto attach = target.prepare("attach database ?1 as incoming");
  if (!attach) return std::unexpected(attach.error());
  if (auto b = attach->bind_text(1, incoming.string()); !b) return std::unexpected(b.error());
  if (auto r = attach->run(); !r) return std::unexpected(r.error());
  // The outcome is kept while the cleanup runs, whose own errors are ignored so that they do not
  // replace it.
  auto merged = merge_attached(target);
  // After the transaction has ended (committed or rolled back), so the file is let go.
  (void)target.execute(kDropWork);
  (void)target.execute("detach database incoming");
  return merged;
}

}  // namespace quillora::db
