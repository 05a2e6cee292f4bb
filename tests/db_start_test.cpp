// Opening the study-log database: creation, migration bookkeeping and the
// checks that refuse a database this program did not migrate.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "domain/study_log/embedded_migrations.hpp"
#include "domain/study_log/fetch_rows_by_query.hpp"
#include "domain/study_log/migration.hpp"
#include "domain/study_log/pool.hpp"
#include "support/sha384.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::TempDir;

// These must match the embedded scripts. The same numbers are also written out in the JSON and
// error texts below, so adding a migration means extending those as well.
constexpr std::int64_t kInitVersion = 20240930094122;
constexpr std::int64_t kMistakesVersion = 20261216090000;
constexpr std::int64_t kPhrasePausesVersion = 20261217110000;
constexpr std::int64_t kSummaryVersion = 20261217120000;
constexpr std::int64_t kTotalsVersion = 20261217200000;

// A second copy of the script, down to its spaces and the absence of a final line break. The
// stored checksum covers the exact bytes, so even a changed comment in the script would make
// existing databases fail with a version mismatch.
const std::string kUpScript =
    "-- Add up migration script here\n"
    "create table study_logs (\n"
    "  id integer primary key autoincrement not null,\n"
    "  file_path text not null,\n"
    "  sentence_id text not null,\n"
    "  hint_count integer not null,\n"
    "  audio_count integer not null,\n"
    "  duration_ms integer not null,\n"
    "  created_at integer not null\n"
    ");\n"
    "\n"
    "create index idx_study_logs_created_at on study_logs(created_at);\n"
    "create index idx_study_logs_file_path_sentence_id on study_logs(file_path, sentence_id);";
const std::string kDownScript = "-- Add down migration script here\ndrop table study_logs;";

// Runs SQL on a connection of its own, outside the pool, and returns the rows as JSON.
Json query(const std::string& path, const std::string& sql) {
  // Works on the file itself, so it shows what the pool really left on disk.
  auto connection = db::Connection::open(path, db::Connection::Mode::ReadWrite);
  EXPECT_TRUE(connection.has_value());
  auto rows = db::fetch_rows(*connection, sql);
  EXPECT_TRUE(rows.has_value()) << (rows ? "" : rows.error().debug());
  // A failed query gives a null value, so the caller's comparison fails too instead of passing by
  // chance.
  return rows ? *rows : Json();
}

// Each test gets a new directory, and no database file exists in it until the test starts one or
// creates a file itself.
class DatabaseStart : public ::testing::Test {
 protected:
  // Starts the database, returning the pool or error and what was written to standard error.
  Result<std::shared_ptr<Pool>> start(std::string* err = nullptr) {
    ::testing::internal::CaptureStderr();
    // The capture covers just this call and ends before the method returns, so repeated starts in
    // one test do not overlap. Without an err pointer the text is dropped.
    auto pool = start_database(runtime_, "sqlite://" + path_);
    std::string written = ::testing::internal::GetCapturedStderr();
    if (err) *err = written;
    return pool;
  }

  testing::TempDir dir_;
  std::string path_ = (dir_ / "database.db").string();
  Runtime runtime_{2};
};

// The scripts come in pairs, up at an even index and its down script right after, so five versions
// make ten entries.
TEST(EmbeddedMigrations, AreTheInitScriptsByteForByteFollowedByTheLaterOnes) {
  auto scripts = db::embedded_migration_scripts();
  ASSERT_EQ(scripts.size(), 10u);
  EXPECT_EQ(scripts[0].version, kInitVersion);
  EXPECT_EQ(scripts[0].description, "init");
  EXPECT_TRUE(scripts[0].up);
  EXPECT_EQ(scripts[0].sql, kUpScript);
  // The byte count guards the expected text as well: changing the script and its copy here in the
  // same way would still fail if the length differs.
  EXPECT_EQ(scripts[0].sql.size(), 446u);
  EXPECT_EQ(scripts[1].version, kInitVersion);
  EXPECT_FALSE(scripts[1].up);
  EXPECT_EQ(scripts[1].sql, kDownScript);
  EXPECT_EQ(scripts[1].sql.size(), 56u);
  EXPECT_EQ(scripts[2].version, kMistakesVersion);
  EXPECT_EQ(scripts[2].description, "mistakes");
  EXPECT_TRUE(scripts[2].up);
  EXPECT_FALSE(scripts[3].up);
  EXPECT_EQ(scripts[4].version, kPhrasePausesVersion);
  EXPECT_EQ(scripts[4].description, "phrase pauses");
  EXPECT_TRUE(scripts[4].up);
  // Unlike the init script, this one ends with a line break, which is part of the bytes that are
  // hashed.
  EXPECT_EQ(scripts[4].sql,
            "-- Whether each study record was made with pauses between phrases\n"
            "alter table study_logs add column phrase_pauses integer not null default 0;\n");
  EXPECT_FALSE(scripts[5].up);
  EXPECT_EQ(scripts[6].version, kSummaryVersion);
  EXPECT_EQ(scripts[6].description, "statistics summary");
  EXPECT_TRUE(scripts[6].up);
  EXPECT_FALSE(scripts[7].up);
  EXPECT_EQ(scripts[8].version, kTotalsVersion);
  EXPECT_EQ(scripts[8].description, "review log totals");
  EXPECT_TRUE(scripts[8].up);
  EXPECT_FALSE(scripts[9].up);
}

// The build works the checksums out; they must be what the bookkeeping table
// of every existing database holds, the SHA-384 of each script's bytes.
TEST(EmbeddedMigrations, CarryTheSha384OfEachScript) {
  for (const db::EmbeddedScript& script : db::embedded_migration_scripts()) {
    EXPECT_EQ(script.checksum, testing::sha384(script.sql)) << script.version << (script.up ? " up" : " down");
  }
  // The list that is actually applied must carry the digest too, not just the table of scripts.
  EXPECT_EQ(db::migrator().at(0).checksum, testing::sha384(kUpScript));
}

// The checksum tests rely on this helper, so it is itself held against the published test value
// for abc.
TEST(Sha384, MatchesTheKnownDigestOfAbc) {
  auto digest = testing::sha384("abc");
  std::string hex;
  for (auto b : digest) {
    // Room for two hex digits and the closing zero; 48 bytes give 96 digits.
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02x", b);
    hex += buf;
  }
  EXPECT_EQ(hex,
            "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed"
            "8086072ba1e7cc2358baeca134c825a7");
}

// Starts with no file at all and runs every migration. The expected table text ends in columns the
// init script does not have, because SQLite's alter table add column inserts each new column just
// before the closing parenthesis of the stored statement.
TEST_F(DatabaseStart, FirstStartCreatesAWalDatabaseAndAppliesInit) {
  std::string err;
  auto pool = start(&err);
  ASSERT_TRUE(pool.has_value()) << pool.error().debug();
  EXPECT_EQ(err, "database didn't exists. creating ...\ndatabase was created\n");

  // WAL mode is recorded in the database file, so a separate connection sees it as well.
  EXPECT_EQ(query(path_, "pragma journal_mode"), Json::parse(R"([{"journal_mode":"wal"}])"));
  // SQLite keeps the statement as written, apart from the leading keywords.
  EXPECT_EQ(query(path_, "select name, sql from sqlite_schema where name = 'study_logs'")[0]["sql"],
            std::string("CREATE TABLE study_logs (\n"
                        "  id integer primary key autoincrement not null,\n"
                        "  file_path text not null,\n"
                        "  sentence_id text not null,\n"
                        "  hint_count integer not null,\n"
                        "  audio_count integer not null,\n"
                        "  duration_ms integer not null,\n"
                        "  created_at integer not null\n"
                        ", mistake_count integer not null default 0, playback_rate real not null default 1.0, "
                        "phrase_pauses integer not null default 0)"));
  // Indexes that SQLite makes by itself have no SQL text and are filtered out. The init script's
  // index on file path and sentence is gone, and one that also covers created_at stands in its
  // place.
  EXPECT_EQ(query(path_,
                  "select name from sqlite_schema where type = 'index' and tbl_name = 'study_logs' "
                  "and sql is not null order by name"),
            Json::parse(R"([{"name":"idx_study_logs_created_at"},)"
                        R"({"name":"idx_study_logs_file_path_sentence_id_created_at"}])"));
  // Joins name, type, not-null flag and key position of each column, so version:BIGINT:0:1 is a
  // key column without a not-null constraint. The word notnull needs quotes because it is also an
  // SQLite operator.
  EXPECT_EQ(query(path_,
                  "select group_concat(name || ':' || type || ':' || \"notnull\" || ':' || pk, ' ') as c "
                  "from pragma_table_info('schema_migrations')")[0]["c"],
            "version:BIGINT:0:1 description:TEXT:1:0 installed_on:TIMESTAMP:1:0 success:BOOLEAN:1:0 "
            "checksum:BLOB:1:0 execution_time:BIGINT:1:0");

  // Times differ from run to run, so they are reduced to yes or no. A SHA-384 digest is 384 / 8 =
  // 48 bytes long.
  Json rows = query(path_,
                    "select version, description, success, length(checksum) as size, execution_time >= 0 as timed, "
                    "installed_on is not null as installed from schema_migrations");
  EXPECT_EQ(rows, Json::parse(R"([{"version":20240930094122,"description":"init","success":1,"size":48,)"
                              R"("timed":1,"installed":1},)"
                              R"({"version":20261216090000,"description":"mistakes","success":1,"size":48,)"
                              R"("timed":1,"installed":1},)"
                              R"({"version":20261217110000,"description":"phrase pauses","success":1,"size":48,)"
                              R"("timed":1,"installed":1},)"
                              R"({"version":20261217120000,"description":"statistics summary","success":1,)"
                              R"("size":48,"timed":1,"installed":1},)"
                              R"({"version":20261217200000,"description":"review log totals","success":1,)"
                              R"("size":48,"timed":1,"installed":1}])"));
  Json checksum = query(path_, "select checksum from schema_migrations order by version")[0]["checksum"];
  // The blob comes back as a JSON array of byte values, so the digest is turned into integers
  // before comparing.
  auto expected = testing::sha384(kUpScript);
  EXPECT_EQ(checksum, Json(std::vector<int>(expected.begin(), expected.end())));
}

TEST_F(DatabaseStart, SecondStartOnlyVerifies) {
  ASSERT_TRUE(start().has_value());
  // Takes every column, including the install and execution times, so a migration that ran or was
  // recorded again would show up as a difference.
  Json before = query(path_, "select * from schema_migrations");
  std::string err;
  auto again = start(&err);
  ASSERT_TRUE(again.has_value()) << again.error().debug();
  EXPECT_EQ(err, "");
  EXPECT_EQ(query(path_, "select * from schema_migrations"), before);
}

TEST_F(DatabaseStart, AZeroByteFileIsAnEmptyDatabaseAndGetsMigrated) {
  // The file exists but holds nothing. No creation message is expected, yet all five migrations
  // must run.
  std::ofstream(path_).close();
  std::string err;
  auto pool = start(&err);
  ASSERT_TRUE(pool.has_value()) << pool.error().debug();
  EXPECT_EQ(err, "");
  EXPECT_EQ(query(path_, "select count(*) as n from study_logs"), Json::parse(R"([{"n":0}])"));
  EXPECT_EQ(query(path_, "select version from schema_migrations order by version"),
            Json::parse(R"([{"version":20240930094122},{"version":20261216090000},{"version":20261217110000},)"
                        R"({"version":20261217120000},{"version":20261217200000}])"));
}

// One way to spoil a migrated database, with the error kind and a piece of the error text that the
// next start must give.
struct RefusedCase {
  const char* name;
  // Spoils a migrated database (or writes a file) at the path.
  std::function<void(const std::string& path)> spoil;
  Error::Kind kind;
  const char* details;
};

// Returns void so that ASSERT can be used; a failure ends this helper, not the test that called
// it.
void execute(const std::string& path, const std::string& sql) {
  auto connection = db::Connection::open(path, db::Connection::Mode::ReadWrite);
  ASSERT_TRUE(connection.has_value());
  auto done = connection->execute(sql);
  ASSERT_TRUE(done.has_value()) << done.error().debug();
}

// Each case migrates a new database, spoils it and starts again. The checksum and success cases
// spoil every row, yet the error names only the lowest version.
TEST_F(DatabaseStart, RefusesDatabasesItCannotTrust) {
  const std::vector<RefusedCase> cases = {
      {"changed checksum", [](const std::string& p) { execute(p, "update schema_migrations set checksum = x'00'"); },
       Error::Kind::DatabaseMigration, "VersionMismatch(20240930094122)"},
      {"unknown applied version",
       [](const std::string& p) {
         // This version is in no embedded script. The column installed_on is left out although it
         // is not null, so the insert relies on the table's default for it.
         execute(p,
                 "insert into schema_migrations (version, description, success, checksum, execution_time) "
                 "values (20250101000000, 'newer', true, x'00', 1)");
       },
       Error::Kind::DatabaseMigration, "VersionMissing(20250101000000)"},
      {"partly applied", [](const std::string& p) { execute(p, "update schema_migrations set success = false"); },
       Error::Kind::DatabaseMigration, "Dirty(20240930094122)"},
      {"not a database",
       [](const std::string& p) {
         // Overwrites the file with plain letters, so the SQLite header is missing. The start
         // fails before any migration check, hence the kind Database and not DatabaseMigration.
         std::ofstream out(p, std::ios::trunc | std::ios::binary);
         out << std::string(4096, 'q');
       },
       Error::Kind::Database, "file is not a database"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path_);
    // The WAL and shared-memory files belong to the database of the previous case and must not be
    // paired with the new one. Removing a file that is not there is no error, so the first round
    // passes too.
    std::filesystem::remove(path_ + "-wal");
    std::filesystem::remove(path_ + "-shm");
    {
      // The inner scope drops the pool before the file is spoilt, so the test does not hold it
      // open while changing it.
      auto pool = start();
      ASSERT_TRUE(pool.has_value());
    }
    c.spoil(path_);
    auto refused = start();
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind(), c.kind);
    EXPECT_NE(refused.error().debug().find(c.details), std::string::npos) << refused.error().debug();
  }
}

TEST_F(DatabaseStart, RefusesAUrlWithoutTheScheme) {
  auto refused = start_database(runtime_, path_);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind(), Error::Kind::Database);
}

TEST_F(DatabaseStart, AFileThatCannotBeCreatedFailsAsDatabase) {
  // SQLite creates a missing file but not its parent directory.
  auto refused = start_database(runtime_, "sqlite://" + (dir_ / "missing-dir/database.db").string());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind(), Error::Kind::Database);
}

TEST(Migrations, AFailingScriptLeavesNoTraceAndTheNextRunAppliesIt) {
  testing::TempDir dir;
  std::string path = (dir / "m.db").string();
  auto connection = db::Connection::open(path, db::Connection::Mode::ReadWriteCreate);
  ASSERT_TRUE(connection.has_value());
  // The first statement works and the second fails, so table t must be rolled back along with the
  // migration's own record. The bookkeeping table itself remains, with no rows.
  db::Migrator broken = {{1, "first", true, "create table t (x); insert into nope values (1);", testing::sha384("a")}};
  auto failed = db::apply_migrations(*connection, broken);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind(), Error::Kind::DatabaseMigration);
  EXPECT_NE(failed.error().debug().find("no such table: nope"), std::string::npos) << failed.error().debug();
  EXPECT_EQ(query(path, "select count(*) as n from sqlite_schema where name = 't'"), Json::parse(R"([{"n":0}])"));
  EXPECT_EQ(query(path, "select count(*) as n from schema_migrations"), Json::parse(R"([{"n":0}])"));

  // The failed run recorded nothing, so version 1 counts as new and may carry different SQL. The
  // down script is not valid SQL, so running it would make the call fail.
  db::Migrator fixed = {{1, "first", true, "create table t (x);", testing::sha384("a")},
                        {1, "first", false, "this down script is never run", testing::sha384("b")}};
  ASSERT_TRUE(db::apply_migrations(*connection, fixed).has_value());
  EXPECT_EQ(query(path, "select version, success from schema_migrations"),
            Json::parse(R"([{"version":1,"success":1}])"));
  // A repeated run must skip version 1; creating t again would fail because the table exists.
  ASSERT_TRUE(db::apply_migrations(*connection, fixed).has_value());
}

}  // namespace
}  // namespace quillora
