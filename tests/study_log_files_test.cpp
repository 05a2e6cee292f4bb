// The study log as files: backups made while records are written, their
// rotation, restore and its undo, merges of other logs (idempotent, with
// mistakes, from a first-migration database, all or nothing), export and
// import of archives, refused input, and the CSV read back by a CSV parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/files.hpp"
#include "commands/study_log_files.hpp"
#include "domain/library/library.hpp"
#include "domain/study_log/database_copy.hpp"
#include "domain/study_log/incoming_study_log.hpp"
#include "domain/study_log/migration.hpp"
#include "domain/study_log/study_log_backups.hpp"
#include "domain/study_log/study_log_csv.hpp"
#include "formats/zip/zip_archive.hpp"
#include "formats/zip/zip_writer.hpp"
#include "support/fake_app_handle.hpp"
#include "support/file_size_limit.hpp"
#include "support/study_log_database.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using namespace std::chrono_literals;
using testing_support::StudyLogDatabase;
using Clock = std::chrono::system_clock;

// A day of December 2026 at noon, local time.
Clock::time_point day(int n) {
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so 126 and 11 together mean December 2026.
  local.tm_year = 2026 - 1900;
  local.tm_mon = 11;
  local.tm_mday = n;
  local.tm_hour = 12;
  // A negative value lets mktime work out whether daylight saving time applies. Noon keeps the
  // date well away from midnight, so an hour's shift could not change the day in a backup's name.
  local.tm_isdst = -1;
  return Clock::from_time_t(std::mktime(&local));
}

// Hands out a shared_ptr of its own, while the temporary from lock() is gone when this statement
// ends. In calls such as back_up_daily(*pool_of(db), ...) that pointer lives until the call
// returns, so the pool stays alive throughout.
std::shared_ptr<Pool> pool_of(StudyLogDatabase& db) { return *db.pool().pool.lock(); }

InsertStudyLogRequest record(const std::string& root, const std::string& file, const std::string& sentence,
                             std::int64_t created_at, std::vector<db::StudyMistake> mistakes = {},
                             bool phrase_pauses = false) {
  // The request needs an absolute path, hence the root in front. Hints, plays and duration are the
  // same for each record, so records differ only in what a test passes in.
  InsertStudyLogRequest req{root + "/" + file, sentence, 1, 2, 3000, created_at};
  req.mistakes = std::move(mistakes);
  req.phrase_pauses = phrase_pauses;
  return req;
}

void add(StudyLogDatabase& db, const std::string& file, const std::string& sentence, std::int64_t created_at,
         std::vector<db::StudyMistake> mistakes = {}, bool phrase_pauses = false) {
  auto done = db.insert(record(db.library_root(), file, sentence, created_at, std::move(mistakes), phrase_pauses));
  // ASSERT_TRUE leaves only this helper. The test is marked as failed but goes on after the call.
  ASSERT_TRUE(done.has_value()) << done.error().message();
}

// Records as comparable rows, mistakes joined in, in a fixed order.
Json records(StudyLogDatabase& db) {
  // The ids are left out of the result, so two logs that hold the same records under different ids
  // compare equal. The inner select sorts the mistakes by id before they are joined: {1, p, q} and
  // {2, r, s} become "1:p>q 2:r>s", and a record without mistakes gets null. The outer order ends
  // with the id to settle ties.
  return db.rows(
      "select l.file_path, l.sentence_id, l.created_at, l.hint_count, l.audio_count, l.duration_ms, "
      "l.mistake_count, l.playback_rate, l.phrase_pauses, "
      "(select group_concat(m.position || ':' || m.expected || '>' || m.typed, ' ') "
      "   from (select * from study_log_mistakes where study_log_id = l.id order by id) m) as mistakes "
      "from study_logs l order by l.created_at, l.file_path, l.sentence_id, l.id");
}

Json records_in_file(const std::filesystem::path& path) {
  auto connection = db::Connection::open(path.string(), db::Connection::Mode::ReadOnly);
  // A file that cannot be opened gives its error as a JSON string, so a failed comparison shows
  // the cause.
  if (!connection) return Json(connection.error().debug());
  auto statement = connection->prepare("select file_path, sentence_id, created_at from study_logs order by id");
  Json out = Json::array();
  // If the statement cannot be prepared the loop is skipped and an empty array comes back, which
  // the callers' size checks catch.
  while (statement && *statement->step()) {
    out.push_back(Json::array({statement->column_text(0), statement->column_text(1), statement->column_int64(2)}));
  }
  return out;
}

std::string integrity_of(const std::filesystem::path& path) {
  auto connection = db::Connection::open(path.string(), db::Connection::Mode::ReadOnly);
  if (!connection) return connection.error().debug();
  auto statement = connection->prepare("PRAGMA integrity_check");
  if (!statement || !*statement->step()) return "no answer";
  return statement->column_text(0);
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code the iterator does not throw for a missing folder but starts at its end.
  // The list is then empty, which the tests of failed backups rely on.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path().filename());
  // Directory order is unspecified; sorting makes the names comparable with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(StudyLogBackup, CopyMadeWhileRecordsAreWrittenIsWholeAndHoldsEveryAcknowledgedRecord) {
  StudyLogDatabase db;
  testing::TempDir data;
  StudyLogBackups backups(data / "backups");
  // Each record's time equals its position in the order of insertion. The writer below carries
  // this on from 200, so a gap in the copy shows up as a row whose time is not its index.
  for (int i = 0; i < 200; ++i) add(db, "a.yaml", "s" + std::to_string(i), i, {{0, "a", "b"}});

  std::atomic<int> acknowledged{200};
  std::atomic<bool> stop{false};
  // Writes until told to stop, so inserts keep arriving for as long as the copy is being made. The
  // counter moves only after an insert has returned: once record 200 is in, it reads 201, the
  // number of records known to be stored.
  std::thread writer([&] {
    for (int i = 200; !stop; ++i) {
      auto done = db.insert(record(db.library_root(), "b.yaml", "w" + std::to_string(i), i, {{1, "x", "y"}}));
      if (!done) break;
      acknowledged = i + 1;
    }
  });
  while (acknowledged < 400) std::this_thread::yield();
  // Read before the backup starts, so records 0 to before - 1 were certainly stored by then. Later
  // ones may or may not be in the copy, which is why its size is compared with "at least".
  const int before = acknowledged;
  auto made = backups.back_up_daily(*pool_of(db), day(17));
  stop = true;
  // The join has to come before the next ASSERT. A failed one returns from the test, and
  // destroying a thread that has not been joined ends the whole process.
  writer.join();
  ASSERT_TRUE(made.has_value()) << made.error().debug();
  EXPECT_TRUE(*made);

  const auto copy = data / "backups" / "study-log-2026-12-17.db";
  EXPECT_EQ(integrity_of(copy), "ok");
  Json rows = records_in_file(copy);
  ASSERT_GE(static_cast<int>(rows.size()), before);
  // The rows come sorted by id, so row i with time i shows that nothing is missing or out of
  // order.
  for (int i = 0; i < before; ++i) EXPECT_EQ(rows[i][2], i) << "record " << i;
  // One self-contained file: no journal beside it.
  EXPECT_EQ(names_in(data / "backups"), std::vector<std::string>{"study-log-2026-12-17.db"});
}

TEST(StudyLogBackup, OneCopyADayAndAnotherOnlyWhenRecordsChanged) {
  StudyLogDatabase db;
  testing::TempDir data;
  StudyLogBackups backups(data / "backups");
  add(db, "a.yaml", "s1", 1);
  // The result is compared with true as a whole, so an error fails the check as well. True means a
  // copy was made, false that none was needed.
  EXPECT_EQ(backups.back_up_daily(*pool_of(db), day(1)), true);
  EXPECT_EQ(backups.back_up_daily(*pool_of(db), day(1)), false);
  // Nothing was added since the copy above, so the check for changes has nothing to do either.
  EXPECT_EQ(backups.back_up_if_changed(*pool_of(db), day(1)), false);
  add(db, "a.yaml", "s2", 2);
  EXPECT_EQ(backups.back_up_if_changed(*pool_of(db), day(1)), true);
  // The second copy of the same day went to the same name and took the place of the first: the
  // file now holds both records.
  EXPECT_EQ(records_in_file(data / "backups" / "study-log-2026-12-01.db").size(), 2u);

  // A new object (the next start) learns what the newest copy holds.
  StudyLogBackups next(data / "backups");
  // This object has made no copy itself, so false here can only come from comparing the log with
  // what lies in the folder.
  EXPECT_EQ(next.back_up_if_changed(*pool_of(db), day(1)), false);
  add(db, "a.yaml", "s3", 3);
  EXPECT_EQ(next.back_up_if_changed(*pool_of(db), day(2)), true);
}

TEST(StudyLogBackup, KeepsTheNewestFourteenAndLeavesOtherFilesAlone) {
  StudyLogDatabase db;
  testing::TempDir data;
  StudyLogBackups backups(data / "backups");
  std::filesystem::create_directories(data / "backups");
  // A file with a foreign name, put there before the rotation starts. It must be neither counted
  // nor removed.
  ASSERT_TRUE(write_whole_file(data / "backups" / "notes.txt", "mine").has_value());
  for (int n = 1; n <= 16; ++n) {
    // One more record each day, so the copy of day n holds n records and its count tells which day
    // it is from.
    add(db, "a.yaml", "s" + std::to_string(n), n);
    ASSERT_EQ(backups.back_up_daily(*pool_of(db), day(n)), true);
  }
  auto listed = backups.list();
  ASSERT_TRUE(listed.has_value());
  // Of 16 daily copies the two oldest, days 1 and 2, are gone. Days 3 to 16 remain and are listed
  // newest first, so the front holds 16 records and the back 3.
  ASSERT_EQ(listed->size(), 14u);
  EXPECT_EQ(listed->front().path.filename(), "study-log-2026-12-16.db");
  EXPECT_EQ(listed->front().record_count, 16);
  EXPECT_EQ(listed->back().path.filename(), "study-log-2026-12-03.db");
  EXPECT_EQ(listed->back().record_count, 3);
  EXPECT_GT(listed->front().size_bytes, 0u);
  auto names = names_in(data / "backups");
  EXPECT_EQ(std::count(names.begin(), names.end(), "notes.txt"), 1);
  // The fourteen copies and notes.txt.
  EXPECT_EQ(names.size(), 15u);
}

TEST(StudyLogBackup, AFolderThatCannotBeWrittenFailsWithoutTouchingTheLog) {
  StudyLogDatabase db;
  testing::TempDir data;
  // The obstacle is a file and not a permission, so the backup fails for root too.
  ASSERT_TRUE(write_whole_file(data / "backups", "a file where the folder should be").has_value());
  StudyLogBackups backups(data / "backups");
  add(db, "a.yaml", "s1", 1);
  auto made = backups.back_up_daily(*pool_of(db), day(1));
  EXPECT_FALSE(made.has_value());
  ::testing::internal::CaptureStderr();
  backups.report_failure(made.error());
  // The leading :: is needed. Inside quillora a plain testing:: would find the project's own
  // namespace, the one with TempDir, and not GoogleTest's.
  std::string line = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(line.starts_with("failed to back up the study log into ")) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
  // The stored text is the printed line without its final line break, so standard error and
  // last_failure tell the same story.
  EXPECT_EQ(backups.last_failure(), line.substr(0, line.size() - 1));
  EXPECT_EQ(records(db).size(), 1u);
}

// A study log with its backups folder, as the application has them.
struct LogWithBackups {
  StudyLogDatabase db;
  testing::TempDir data;
  // Must stay below data: members are initialised in the order they are declared, and this one
  // needs the folder's path.
  StudyLogBackups backups{data / "backups"};

  CommandResult<> restore(const std::filesystem::path& path) {
    // Runs the command itself with a path given as text, as a request would carry it, so the
    // checks on the path are part of each test.
    return restore_backup(db.pool(), backups, RestoreBackupRequest{path.string()});
  }
  std::size_t backup_count() { return backups.list()->size(); }
};

TEST(RestoreBackup, ReplacesTheLogAndCanBeUndoneWithTheCopyMadeBeforeIt) {
  LogWithBackups log;
  add(log.db, "a.yaml", "s1", 1, {{0, "a", "b"}});
  add(log.db, "a.yaml", "s2", 2);
  ASSERT_EQ(log.backups.back_up_daily(*pool_of(log.db), day(1)), true);
  const Json at_backup = records(log.db);
  // This record exists only after the daily copy. It must vanish with the restore and come back
  // with the undo.
  add(log.db, "a.yaml", "s3", 3, {{2, "c", "d"}});
  const Json before_restore = records(log.db);

  auto restored = log.restore(log.data / "backups" / "study-log-2026-12-01.db");
  ASSERT_TRUE(restored.has_value()) << restored.error().message();
  EXPECT_EQ(*restored, Json::object());
  EXPECT_EQ(records(log.db), at_backup);  // read through the pool's other connections too

  auto listed = log.backups.list();
  // There was one copy before the restore and there are two after it, because the restore first
  // saved the log it was about to replace.
  ASSERT_EQ(listed->size(), 2u);
  const auto undo = listed->front().path;
  // The saved copy must have a name of its own. Written under the day's name, it would have
  // replaced the very backup being restored.
  EXPECT_NE(undo.filename(), "study-log-2026-12-01.db");
  // Three records, s3 among them: the copy shows the log as it was just before the restore, not
  // after it.
  EXPECT_EQ(listed->front().record_count, 3);
  ASSERT_TRUE(log.restore(undo).has_value());
  EXPECT_EQ(records(log.db), before_restore);
  // New records go on after the restored ones.
  add(log.db, "a.yaml", "s4", 4);
  // Three restored records and the new one, so inserting still works on a log that has been
  // replaced twice.
  EXPECT_EQ(records(log.db).size(), 4u);
}

TEST(RestoreBackup, RefusesWhatIsNotOneOfOurBackupsAndChangesNothing) {
  LogWithBackups log;
  add(log.db, "a.yaml", "s1", 1);
  ASSERT_EQ(log.backups.back_up_daily(*pool_of(log.db), day(1)), true);
  const auto good = log.data / "backups" / "study-log-2026-12-01.db";
  testing::TempDir elsewhere;
  // The contents are perfectly good; only the place is wrong.
  std::filesystem::copy_file(good, elsewhere / "study-log-2026-12-01.db");
  const auto in_backups = [&](const char* name) { return log.data / "backups" / name; };

  {
    // The name begins with "study-log-" so that the file passes the check of names and is refused
    // for its contents. The block closes the connection before the file is put to the test.
    auto other = db::Connection::open(in_backups("study-log-other.db").string(), db::Connection::Mode::ReadWriteCreate);
    ASSERT_TRUE(other->execute("create table notes (id integer primary key, body text)").has_value());
  }
  std::filesystem::copy_file(good, in_backups("study-log-later.db"));
  {
    auto later = db::Connection::open(in_backups("study-log-later.db").string(), db::Connection::Mode::ReadWrite);
    // Adds a migration with a version far beyond those the application has, which marks the log as
    // one written by a newer application. Everything else in the file stays valid.
    ASSERT_TRUE(later
                    ->execute("insert into schema_migrations (version, description, success, checksum, "
                              "execution_time) values (29991231000000, 'future', true, x'00', 0)")
                    .has_value());
  }
  auto bytes = read_whole_file(good);
  // The first half keeps SQLite's header, so the file still looks like a database and is reported
  // as damaged, unlike the plain text below.
  ASSERT_TRUE(write_whole_file(in_backups("study-log-cut.db"), bytes->substr(0, bytes->size() / 2)).has_value());
  ASSERT_TRUE(write_whole_file(in_backups("study-log-text.db"), "hello, not a database").has_value());
  // A good backup in the right folder, with a name the application would not give. It must be
  // refused like a file from elsewhere.
  std::filesystem::copy_file(good, in_backups("other-name.db"));

  struct Case {
    std::filesystem::path path;
    std::string message;
  };
  const std::string outside = "only a backup in the backups folder can be restored";
  // The first four cases are refused for their place or name: another folder, a foreign name, a
  // way through a folder that does not exist, and a relative path. The other four lie in the right
  // folder under a fitting name and are refused for what they hold.
  const std::vector<Case> cases = {
      {elsewhere / "study-log-2026-12-01.db", outside},
      {in_backups("other-name.db"), outside},
      {log.data / "backups" / ".." / "backups" / "missing" / ".." / "study-log-none.db", outside},
      {"study-log-2026-12-01.db", outside},
      {in_backups("study-log-text.db"), "the file is not a study-log database"},
      {in_backups("study-log-other.db"), "the database holds no study log of this application"},
      {in_backups("study-log-later.db"), "the study log comes from a later version of the application"},
      {in_backups("study-log-cut.db"), "the study log is damaged"},
  };
  const Json before = records(log.db);
  const std::size_t copies = log.backup_count();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    auto restored = log.restore(c.path);
    ASSERT_FALSE(restored.has_value());
    // Only the beginning is compared, so a message may go on with details, such as what SQLite
    // found wrong.
    EXPECT_TRUE(restored.error().message().starts_with("failed to restore the backup: " + c.message))
        << restored.error().message();
    EXPECT_EQ(records(log.db), before);
    EXPECT_EQ(log.backup_count(), copies);  // no copy of the current log for a refused one
  }
}

// A second log to merge from, in its own folder.
std::filesystem::path export_plain(StudyLogDatabase& db, const testing::TempDir& dir, const char* name) {
  auto path = dir / name;
  auto connection = pool_of(db)->acquire();
  // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
  EXPECT_TRUE(db::copy_database(**connection, path).has_value());
  return path;
}

CommandResult<> import_file(StudyLogDatabase& into, const std::filesystem::path& path) {
  return import_study_log(into.pool(), ImportStudyLogRequest{path.string()});
}

TEST(ImportStudyLog, MergesByLibraryPathSentenceAndTimeWithTheirMistakes) {
  struct Record {
    const char* file;
    const char* sentence;
    std::int64_t created_at;
    std::vector<db::StudyMistake> mistakes;
    bool phrase_pauses = false;
  };
  struct Case {
    const char* name;
    std::vector<Record> here;
    std::vector<Record> incoming;
    std::int64_t added;
    std::int64_t already_present;
  };
  // A record counts as present when path, sentence and time all agree. In "overlapping" s2 at time
  // 2 is in both logs, so it is counted as present and stays without the mistake the incoming one
  // has, while s3 is added with its two: 1 added, 1 present. A repeat of a sentence at another
  // time is a record of its own.
  const std::vector<Case> cases = {
      {"disjoint",
       {{"a.yaml", "s1", 1, {}}},
       {{"b.yaml", "s1", 1, {{0, "a", "b"}}, true}, {"a.yaml", "s2", 1, {}}},
       2,
       0},
      {"overlapping",
       {{"a.yaml", "s1", 1, {}}, {"a.yaml", "s2", 2, {}}},
       {{"a.yaml", "s2", 2, {{3, "x", "y"}}}, {"a.yaml", "s3", 3, {{1, "p", "q"}, {2, "r", "s"}}}},
       1,
       1},
      {"identical", {{"a.yaml", "s1", 1, {{0, "a", "b"}}}}, {{"a.yaml", "s1", 1, {{0, "a", "b"}}}}, 0, 1},
      {"same sentence at another time", {{"a.yaml", "s1", 1, {}}}, {{"a.yaml", "s1", 2, {}}}, 1, 0},
      {"into an empty log", {}, {{"a.yaml", "s1", 1, {{0, "日", "月"}}}, {"b.yaml", "s,\"2", 5, {}}}, 2, 0},
      {"from an empty log", {{"a.yaml", "s1", 1, {}}}, {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StudyLogDatabase here;
    // The other log has a different library folder. Stored paths are relative, so the same book
    // still matches across computers.
    StudyLogDatabase incoming("/other/computer/lib");
    // Filled by plain inserts with what the merge should produce, which gives the merged log
    // something independent to be compared with.
    StudyLogDatabase expected;
    for (const auto& r : c.here) add(here, r.file, r.sentence, r.created_at, r.mistakes, r.phrase_pauses);
    for (const auto& r : c.incoming) add(incoming, r.file, r.sentence, r.created_at, r.mistakes, r.phrase_pauses);
    for (const auto& r : c.here) add(expected, r.file, r.sentence, r.created_at, r.mistakes, r.phrase_pauses);
    testing::TempDir dir;
    auto file = export_plain(incoming, dir, "other.db");

    auto merged = import_file(here, file);
    ASSERT_TRUE(merged.has_value()) << merged.error().message();
    EXPECT_EQ((*merged)["added"], c.added);
    EXPECT_EQ((*merged)["already_present"], c.already_present);
    EXPECT_EQ((*merged)["config"], nullptr);  // a bare database offers no settings
    // Every incoming record is now here once, with its own mistakes.
    Json got = records(here);
    for (const auto& r : c.incoming) {
      bool present = false;
      // Works out the expected result with the same key of file, sentence and time. The texts are
      // turned into std::string because comparing the pointers would compare addresses.
      for (const auto& e : c.here)
        present |=
            e.file == std::string(r.file) && e.sentence == std::string(r.sentence) && e.created_at == r.created_at;
      if (!present) add(expected, r.file, r.sentence, r.created_at, r.mistakes, r.phrase_pauses);
    }
    // Compares the mistakes as well. A merge that attached them to the wrong record, say by
    // keeping the other log's ids, would fail here.
    EXPECT_EQ(got, records(expected));

    // The same file again must add nothing, and all its records count as present, including those
    // the first import added: 2 in the "overlapping" case.
    auto again = import_file(here, file);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ((*again)["added"], 0);
    EXPECT_EQ((*again)["already_present"], static_cast<std::int64_t>(c.incoming.size()));
    EXPECT_EQ(records(here), got);
  }
}

TEST(ImportStudyLog, TakesADatabaseMadeByTheFirstMigrationAlone) {
  testing::TempDir dir;
  const auto path = dir / "old.db";
  {
    auto connection = db::Connection::open(path.string(), db::Connection::Mode::ReadWriteCreate);
    // Takes only the first two entries of the list of migrations. The resulting table has no
    // mistake_count column, as the last check of this test confirms.
    db::Migrator first_only(db::migrator().begin(), db::migrator().begin() + 2);
    ASSERT_TRUE(db::apply_migrations(*connection, first_only).has_value());
    ASSERT_TRUE(connection
                    ->execute("insert into study_logs (file_path, sentence_id, hint_count, audio_count, duration_ms, "
                              "created_at) values ('a.yaml', 's1', 1, 0, 900, 10), ('a.yaml', 's2', 0, 0, 800, 20)")
                    .has_value());
  }
  StudyLogDatabase here;
  // Same path, sentence and time as the first old record but other counts and another duration. It
  // is still taken as present, since those are not part of the key.
  add(here, "a.yaml", "s1", 10);
  auto merged = import_file(here, path);
  ASSERT_TRUE(merged.has_value()) << merged.error().message();
  EXPECT_EQ((*merged)["added"], 1);
  EXPECT_EQ((*merged)["already_present"], 1);
  // The old table has none of these three columns, so the merged record must come with the values
  // of one without mistakes, at normal speed and without phrase pauses.
  EXPECT_EQ(
      here.rows(
          "select sentence_id, mistake_count, playback_rate, phrase_pauses from study_logs where created_at = 20"),
      Json::parse(R"([{"sentence_id":"s2","mistake_count":0,"playback_rate":1.0,"phrase_pauses":0}])"));
  // The file given is only read: it keeps its first-migration schema.
  auto connection = db::Connection::open(path.string(), db::Connection::Mode::ReadOnly);
  // Preparing a statement that names an unknown column fails, so this shows that the import did
  // not migrate the file in place.
  EXPECT_FALSE(connection->prepare("select mistake_count from study_logs").has_value());
}

TEST(ImportStudyLog, AFailureInTheMiddleChangesNothing) {
  StudyLogDatabase here;
  StudyLogDatabase incoming;
  add(here, "a.yaml", "s1", 1);
  // The mistake is essential. Without one the trigger below would never fire and the import would
  // succeed.
  add(incoming, "a.yaml", "s2", 2, {{0, "a", "b"}});
  add(incoming, "a.yaml", "s3", 3);
  testing::TempDir dir;
  auto file = export_plain(incoming, dir, "other.db");
  // The mistakes are copied after the records: fail there.
  ASSERT_TRUE(here.rows("create trigger refuse before insert on study_log_mistakes "
                        "begin select raise(abort, 'disk on fire'); end")
                  .is_array());
  const Json before = records(here);
  auto merged = import_file(here, file);
  ASSERT_FALSE(merged.has_value());
  EXPECT_NE(merged.error().message().find("disk on fire"), std::string::npos) << merged.error().message();
  // The records had already been copied when the mistakes failed, so an unchanged log means that
  // they were rolled back too.
  EXPECT_EQ(records(here), before);
  // The connection is left usable, without the merge's work tables.
  here.rows("drop trigger refuse");
  auto retried = import_file(here, file);
  ASSERT_TRUE(retried.has_value()) << retried.error().message();
  // Both records count as new, so nothing of the failed attempt stayed behind. That the import
  // runs at all shows the connection is in order again.
  EXPECT_EQ((*retried)["added"], 2);
}

// A log with a configuration folder holding its settings and preferences.
struct LogWithSettings {
  StudyLogDatabase db;
  testing::TempDir config_dir;
  // Must stay below config_dir, whose path it takes when it is initialised.
  testing::FakeAppHandle app{config_dir.path()};

  // Uses EXPECT because ASSERT cannot be used in a constructor. The preferences hold only two keys
  // on purpose, so an import has to supply the others.
  LogWithSettings() {
    EXPECT_TRUE(write_whole_file(config_dir / "config.json",
                                 "{\n  \"library_root_path\": \"/data/lib\",\n  \"voice_id\": \"en-gb\"\n}")
                    .has_value());
    EXPECT_TRUE(
        write_whole_file(config_dir / "preferences.json", R"({"playback_rate": 0.8, "daily_goal": 30})").has_value());
  }
  CommandResult<> export_to(const std::filesystem::path& path, ExportFormat format = ExportFormat::Backup) {
    return export_study_log(app, db.pool(), db.config(), ExportStudyLogRequest{path.string(), format});
  }
};

TEST(ExportStudyLog, ArchiveHoldsTheLogSettingsPreferencesAndManifestAndImportsElsewhere) {
  LogWithSettings source;
  add(source.db, "a.yaml", "s1", 1, {{0, "a", "b"}});
  add(source.db, "b.yaml", "s2", 2);
  testing::TempDir out;
  const auto file = out / "mine.quillora-backup";
  auto exported = source.export_to(file);
  ASSERT_TRUE(exported.has_value()) << exported.error().message();
  EXPECT_EQ(*exported, Json::parse(R"({"record_count": 2})"));
  // The archive stands alone, so whatever was written on the way to it has been cleared up.
  EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"mine.quillora-backup"});

  auto archive = ZipArchive::open(file);
  ASSERT_TRUE(archive.has_value());
  std::vector<std::string> entries;
  for (const auto& entry : archive->entries()) entries.push_back(entry.name);
  // The order is compared along with the names: the log comes first and the manifest last.
  EXPECT_EQ(entries, (std::vector<std::string>{"study-log.db", "config.json", "preferences.json", "manifest.json"}));
  auto manifest_bytes = archive->read("manifest.json");
  Json manifest = Json::parse(manifest_bytes->begin(), manifest_bytes->end());
  EXPECT_EQ(manifest["format"], "quillora-backup");
  EXPECT_EQ(manifest["format_version"], 1);
  // Written out in full, so this line has to follow each change of the application's version.
  EXPECT_EQ(manifest["app_version"], "0.38.0");
  EXPECT_EQ(manifest["record_count"], 2);
  EXPECT_TRUE(manifest["created_at"].is_string());

  StudyLogDatabase fresh;
  // The log is merged into the database, while the settings and preferences come back in the
  // reply. A bare database gives null for its settings instead.
  auto imported = import_file(fresh, file);
  ASSERT_TRUE(imported.has_value()) << imported.error().message();
  EXPECT_EQ((*imported)["added"], 2);
  EXPECT_EQ((*imported)["already_present"], 0);
  EXPECT_EQ((*imported)["config"], Json::parse(R"({"library_root_path": "/data/lib", "voice_id": "en-gb"})"));
  // Keys the exported file did not have come back with their defaults, as a load of it would give.
  EXPECT_EQ((*imported)["preferences"],
            Json::parse(R"({"playbackRate": 0.8, "dailyGoal": 30, "zoom": 1.0, "theme": "system"})"));
  EXPECT_EQ(records(fresh), records(source.db));
}

TEST(ExportStudyLog, NeverReplacesTheLogOrTheSettingsAndFailsWholeOnAnUnwritableFolder) {
  LogWithSettings source;
  add(source.db, "a.yaml", "s1", 1);
  // Kept to show, byte for byte, that no refused export wrote over the settings.
  const auto config_before = read_whole_file(source.config_dir / "config.json");
  std::filesystem::create_directories(source.config_dir / "sub");
  testing::TempDir out;
  std::filesystem::create_directories(out / "locked");
  // Reading and entering stay allowed and writing is not, so the folder is found but no file can
  // be created in it.
  std::filesystem::permissions(out / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool root = ::geteuid() == 0;  // root writes anywhere: the folder check then proves nothing

  struct Case {
    std::filesystem::path target;
    std::string message;
  };
  // The second path reaches config.json by a detour through sub, so comparing the text of the
  // paths would not be enough. The -wal file is SQLite's write-ahead log: it can hold committed
  // records that are not yet in database.db, and replacing it would lose them.
  std::vector<Case> cases = {
      {source.config_dir / "database.db", "the target is the application's own database.db"},
      {source.config_dir / "sub" / ".." / "config.json", "the target is the application's own config.json"},
      {source.config_dir / "database.db-wal", "the target is the application's own database.db-wal"},
      {"relative.quillora-backup", "the target must be an absolute file path"},
      {out.path(), "the target is a folder"},
  };
  if (!root) cases.push_back({out / "locked" / "x.quillora-backup", "Zip("});
  // The target is checked for both formats, since a CSV could overwrite the log or the settings
  // just as well as an archive.
  for (const auto format : {ExportFormat::Backup, ExportFormat::Csv}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.target.string());
      // The text "Zip(" comes from writing an archive, so the locked folder is tried only with
      // that format.
      if (c.message == "Zip(" && format == ExportFormat::Csv) continue;
      auto exported = source.export_to(c.target, format);
      ASSERT_FALSE(exported.has_value());
      EXPECT_TRUE(exported.error().message().starts_with("failed to export the study log: " + c.message))
          << exported.error().message();
    }
  }
  EXPECT_EQ(*read_whole_file(source.config_dir / "config.json"), *config_before);
  EXPECT_EQ(records(source.db).size(), 1u);
  // Not even a partial file may be left. For root the case was not run, so the folder is empty in
  // any event.
  EXPECT_TRUE(names_in(out / "locked").empty());
}

TEST(ImportStudyLog, RefusesWhatIsNotABackupOrAStudyLogAndChangesNothing) {
  LogWithSettings source;
  add(source.db, "a.yaml", "s1", 1);
  testing::TempDir dir;
  ASSERT_TRUE(source.export_to(dir / "good.quillora-backup").has_value());
  auto archive = read_whole_file(dir / "good.quillora-backup");
  // A ZIP file has its directory at the end. The first half keeps the signature at the start but
  // loses the directory, so it is recognised as an archive and reported as damaged.
  ASSERT_TRUE(write_whole_file(dir / "cut.quillora-backup", archive->substr(0, archive->size() / 2)).has_value());
  ASSERT_TRUE(write_whole_file(dir / "notes.txt", "just some words").has_value());
  {
    auto other = db::Connection::open((dir / "other.db").string(), db::Connection::Mode::ReadWriteCreate);
    ASSERT_TRUE(other->execute("create table notes (id integer primary key)").has_value());
  }
  // Format version 2 is one too high. The database packed with it is foreign as well, but the
  // message expected below is about the version, so the manifest has to be judged first.
  Json later_manifest = {{"format", "quillora-backup"}, {"format_version", 2}, {"record_count", 0}};
  ASSERT_TRUE(write_zip_file(dir / "later.quillora-backup",
                             {{"manifest.json", later_manifest.dump()}, {"study-log.db", dir / "other.db"}})
                  .has_value());
  // A sound archive without a manifest, to tell "not ours" apart from "damaged".
  ASSERT_TRUE(write_zip_file(dir / "plain.zip", {{"readme.txt", std::string("hello")}}).has_value());
  // The same foreign database under a manifest that is accepted, so the refusal has to come from
  // looking at the database inside.
  Json good_manifest = {{"format", "quillora-backup"}, {"format_version", 1}, {"record_count", 0}};
  ASSERT_TRUE(write_zip_file(dir / "foreign.quillora-backup",
                             {{"manifest.json", good_manifest.dump()}, {"study-log.db", dir / "other.db"}})
                  .has_value());

  struct Case {
    const char* name;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"notes.txt", "the file is neither a study-log backup nor a study-log database"},
      {"other.db", "the database holds no study log of this application"},
      {"cut.quillora-backup", "the backup file is damaged or incomplete"},
      {"later.quillora-backup", "the backup comes from a later version of the application"},
      {"plain.zip", "the archive is not a study-log backup"},
      {"foreign.quillora-backup", "the database holds no study log of this application"},
      {"missing.db", "the file does not exist"},
  };
  // The log has one record, so a refused import that emptied it would be noticed as well as one
  // that added something.
  StudyLogDatabase here;
  add(here, "a.yaml", "s0", 0);
  const Json before = records(here);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto imported = import_file(here, dir / c.name);
    ASSERT_FALSE(imported.has_value());
    EXPECT_TRUE(imported.error().message().starts_with("failed to import the study log: " + c.message))
        << imported.error().message();
    EXPECT_EQ(records(here), before);
  }
}

TEST(StudyLogFiles, AFullDiskFailsEachCopyAndLeavesEverythingAsItWas) {
  LogWithSettings source;
  // Enough records to take each output past the limit set below. A CSV line has at least a time of
  // 25 characters, "a.yaml" and nine commas, 40 in all, so 300 lines need 12,000 bytes or more
  // against a limit of 8,192.
  for (int i = 0; i < 300; ++i) add(source.db, "a.yaml", "s" + std::to_string(i), i, {{0, "a", "b"}});
  testing::TempDir data;
  StudyLogBackups backups(data / "backups");
  testing::TempDir out;
  // Made before any limit applies, so the import case has a complete archive to read and fails
  // only because of what it must write.
  ASSERT_TRUE(source.export_to(out / "kept.quillora-backup").has_value());
  StudyLogDatabase here;
  add(here, "b.yaml", "t", 1);
  const Json before = records(source.db);
  const Json here_before = records(here);

  struct Case {
    const char* name;
    // Returns true when the operation reported an error, which is the outcome wanted here.
    std::function<bool()> fails;
  };
  const std::vector<Case> cases = {
      {"daily backup", [&] { return !backups.back_up_daily(*pool_of(source.db), day(1)).has_value(); }},
      {"export archive", [&] { return !source.export_to(out / "new.quillora-backup").has_value(); }},
      {"export CSV",
       [&] {
         // The CSV of 300 records is larger than the limit below.
         return !source.export_to(out / "new.csv", ExportFormat::Csv).has_value();
       }},
      {"import", [&] { return !import_file(here, out / "kept.quillora-backup").has_value(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool failed = false;
    {
      // The limit holds only inside this block. It must be lifted before the checks, which read
      // the logs and may themselves need to write.
      testing::FileSizeLimit limit(8 * 1024);
      failed = c.fails();
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(records(source.db), before);
    EXPECT_EQ(records(here), here_before);
    // Neither new.quillora-backup nor new.csv may exist, not even in part, and the earlier archive
    // is still there.
    EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"kept.quillora-backup"});
    EXPECT_TRUE(names_in(data / "backups").empty());
  }
}

// Reads a CSV file with Python's csv module: [[field, ...], ...], or the error.
Json parsed_by_python(const std::filesystem::path& path) {
  // "utf-8-sig" drops the byte order mark, which would otherwise stick to the first column's name.
  // The empty newline setting keeps Python from translating line breaks inside quoted fields, so
  // "\r\n" comes back as written.
  std::string command =
      "python3 -c 'import csv, json, sys; "
      "print(json.dumps(list(csv.reader(open(sys.argv[1], encoding=\"utf-8-sig\", newline=\"\")))))' '" +
      path.string() + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  // With exceptions turned off, bad input gives a discarded value instead of a throw. If Python
  // fails and prints nothing, the check of the row count fails and shows the CSV text.
  return Json::parse(out, nullptr, false);
}

TEST(ExportStudyLogCsv, QuotesWhatNeedsItAndReadsBackAsWritten) {
  testing::TempDir root;
  // The first sentence has a comma in its id, quotes and a comma in its text, and a line break in
  // its translation. The second has no id, so its record below refers to it by its text.
  Library library{"Quoted",
                  "",
                  {{"s,1", "Say \"hi\", then go.", "「こんにちは」と言って,\n行く", std::nullopt},
                   {std::nullopt, "No id here", "訳", std::nullopt}}};
  ASSERT_TRUE(write_whole_file(root / "quoted.quillora.yaml", *library_to_yaml(library)).has_value());
  LogWithSettings source;
  StudyLogDatabase& db = source.db;
  {
    // Points the log at this test's library. The lock ends with the block, before the inserts and
    // the export use the same configuration.
    auto config = db.config().config.lock();
    *config = std::make_unique<ConfigImpl>(root.path().string(), std::nullopt);
  }
  InsertStudyLogRequest first{root.path().string() + "/quoted.quillora.yaml", "s,1", 2, 1, 12345, 1765940130000};
  first.mistakes = {{0, "a", "b"}, {1, "c", "d"}};
  first.playback_rate = 0.75;
  ASSERT_TRUE(db.insert(first).has_value());
  ASSERT_TRUE(
      db.insert({root.path().string() + "/quoted.quillora.yaml", "No id here", 0, 0, 3000, 1765940131000}).has_value());
  // This library file was never written, so the export cannot look the sentence up. The record
  // must still appear, with text and translation left empty.
  ASSERT_TRUE(
      db.insert({root.path().string() + "/gone.quillora.yaml", "line\r\nbreak", 0, 0, 500, 1765940132000}).has_value());

  testing::TempDir out;
  auto exported = source.export_to(out / "log.csv", ExportFormat::Csv);
  ASSERT_TRUE(exported.has_value()) << exported.error().message();
  EXPECT_EQ(*exported, Json::parse(R"({"record_count": 3})"));
  auto text = read_whole_file(out / "log.csv");
  // The byte order mark is a literal of its own for a reason: a hexadecimal escape takes in all
  // hex digits that follow, so "\xBF" directly before "created_at" would swallow the "c".
  EXPECT_TRUE(
      text->starts_with("\xEF\xBB\xBF"
                        "created_at,library,sentence_id,text,translation,"));

  Json rows = parsed_by_python(out / "log.csv");
  // The header and three records. The line breaks inside quoted fields must not count as further
  // rows.
  ASSERT_EQ(rows.size(), 4u) << *text;
  EXPECT_EQ(rows[0], Json::parse(R"(["created_at","library","sentence_id","text","translation","hint_count",
      "audio_count","mistake_count","duration_seconds","playback_rate"])"));
  // Computed with the same function because the result depends on the local time zone. Its form is
  // checked separately in the next test.
  const std::string first_time = db::local_iso8601(1765940130000);
  // All fields come back as text. The 12345 ms are written as "12.345" seconds, and the two
  // mistakes appear as their number only.
  EXPECT_EQ(rows[1], Json::array({first_time, "quoted.quillora.yaml", "s,1", "Say \"hi\", then go.",
                                  "「こんにちは」と言って,\n行く", "2", "1", "2", "12.345", "0.75"}));
  EXPECT_EQ(rows[2][3], "No id here");
  // 3000 ms give "3" and, in the next row, 500 ms give "0.5": no needless zeros or decimal point.
  EXPECT_EQ(rows[2][8], "3");
  EXPECT_EQ(rows[3], Json::array({db::local_iso8601(1765940132000), "gone.quillora.yaml", "line\r\nbreak", "", "", "0",
                                  "0", "0", "0.5", "1"}));
}

TEST(ExportStudyLogCsv, WritesLocalTimeWithItsOffset) {
  // The offset is the one the local zone has at that moment: check the form only.
  std::string stamp = db::local_iso8601(1765940130000);
  // Date, "T" and time take 19 characters and an offset such as +01:00 another 6. The sign is
  // therefore at index 19 and the colon of the offset at 22. A "Z" for UTC would not pass; the
  // offset has to be written out as +00:00.
  ASSERT_EQ(stamp.size(), 25u) << stamp;
  EXPECT_EQ(stamp[10], 'T');
  EXPECT_TRUE(stamp[19] == '+' || stamp[19] == '-');
  EXPECT_EQ(stamp[22], ':');
}

}  // namespace
}  // namespace quillora
