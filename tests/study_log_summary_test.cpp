// The statistics summary that the database keeps itself (study_log_days) and
// the queries that read it: migrating an earlier log keeps every record and
// gives the rows the earlier SQL gave; the summary stays equal to the
// grouping of the records through inserts, deletes, updates, an import and a
// restore; the new SQL gives the rows of the earlier SQL in every time zone.
// Likewise the totals the review schedule signs the log with (study_log_totals).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "commands/study_log_files.hpp"
#include "domain/study_log/fetch_rows_by_query.hpp"
#include "domain/study_log/migration.hpp"
#include "domain/study_log/study_log_backups.hpp"
#include "support/study_log_database.hpp"
#include "support/study_log_queries.hpp"
#include "support/temp_dir.hpp"
#include "support/time_zone.hpp"

namespace quillora {
namespace {

using testing_support::render_query;
using testing_support::render_query_before;
using testing_support::StudyLogDatabase;
using testing_support::TimeZone;

// The migration that added the summary.
constexpr std::int64_t kSummaryVersion = 20261217120000;
// The migration that added the totals the review schedule's signature reads.
constexpr std::int64_t kTotalsVersion = 20261217200000;

constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kDay = 24 * kHour;

// Zones whose local midnight falls on the hour, on the half and the quarter
// hour, and zones that change their offset twice a year (by an hour, by half
// an hour, with midnight off the hour).
const std::vector<const char*> kTimeZones = {
    "UTC0", "JST-9", "America/New_York", "Asia/Kolkata", "Asia/Kathmandu", "America/St_Johns", "Australia/Lord_Howe",
};

struct Record {
  std::string file;
  std::string sentence;
  std::int64_t hints, audios, duration, created_at, mistakes;
};

// Three years of records at times that fall anywhere in the day, in bursts
// that cross local midnights, plus records the day arithmetic must get
// right: before and around the epoch, across New York's changes of offset,
// beyond the year 9999, and two libraries
// sharing a sentence id at one millisecond, one of them with a quote in its
// name. A sentence recorded twice at one time is recorded twice alike, since
// which of the two the daily stack keeps is not defined.
std::vector<Record> fixture_records() {
  std::vector<Record> out;
  std::mt19937_64 random(7);
  const std::vector<std::string> files = {"a.yaml", "Ann's book.yaml", "c.zip"};
  const std::int64_t start = 1'672'531'200'000;  // 2023-01-01 00:00 UTC
  std::int64_t t = start;
  while (t < start + 3 * 365 * kDay) {
    t += static_cast<std::int64_t>(random() % (9 * kHour));
    const int burst = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < burst; ++i) {
      t += static_cast<std::int64_t>(random() % (25 * 60'000));
      out.push_back({files[random() % files.size()], std::string("s").append(std::to_string(random() % 40)),
                     random() % 3 == 0 ? static_cast<std::int64_t>(random() % 3) : 0,
                     random() % 4 == 0 ? static_cast<std::int64_t>(random() % 2) : 0,
                     1000 + static_cast<std::int64_t>(random() % 9000), t,
                     random() % 3 == 0 ? static_cast<std::int64_t>(random() % 4) : 0});
    }
  }
  const std::vector<std::int64_t> edges = {
      0,
      -5'000,
      -90'000'000,
      -kDay - 1,
      kDay - 1,
      kDay,
      kDay + 1,
      1'710'052'199'999,  // 2024-03-10 06:29:59.999 UTC, before New York's change
      1'710'054'000'000,  // 07:00 UTC, the change
      1'710'055'800'000,
      1'730'613'600'000,  // 2024-11-03 06:00 UTC, the change back
      1'730'617'200'000,
      40 * kDay + 43'200'000,
      253'402'300'800'000,  // the year 10000
  };
  for (std::int64_t edge : edges) out.push_back({"a.yaml", "edge", 1, 0, 100, edge, 1});
  out.push_back({"a.yaml", "tie", 0, 0, 500, 1'700'000'000'000, 0});
  out.push_back({"a.yaml", "tie", 0, 0, 500, 1'700'000'000'000, 0});
  out.push_back({"Ann's book.yaml", "tie", 2, 0, 700, 1'700'000'000'000, 0});
  return out;
}

void insert_records(db::Connection& connection, const std::vector<Record>& records) {
  auto transaction = db::Transaction::begin(connection);
  ASSERT_TRUE(transaction.has_value());
  auto insert = connection.prepare(
      "insert into study_logs (file_path, sentence_id, hint_count, audio_count, duration_ms, created_at, "
      "mistake_count) values (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  ASSERT_TRUE(insert.has_value());
  for (const Record& r : records) {
    ASSERT_TRUE(insert->reset().has_value());
    ASSERT_TRUE(insert->bind_text(1, r.file).has_value());
    ASSERT_TRUE(insert->bind_text(2, r.sentence).has_value());
    ASSERT_TRUE(insert->bind_int64(3, r.hints).has_value());
    ASSERT_TRUE(insert->bind_int64(4, r.audios).has_value());
    ASSERT_TRUE(insert->bind_int64(5, r.duration).has_value());
    ASSERT_TRUE(insert->bind_int64(6, r.created_at).has_value());
    ASSERT_TRUE(insert->bind_int64(7, r.mistakes).has_value());
    ASSERT_TRUE(insert->run().has_value());
  }
  ASSERT_TRUE(transaction->commit().has_value());
}

// A log file as the versions before the migration `before` left it (by
// default, before the summary), holding the records.
void write_earlier_log(const std::string& path, const std::vector<Record>& records,
                       std::int64_t before = kSummaryVersion) {
  auto connection = db::Connection::open(path, db::Connection::Mode::ReadWriteCreate);
  ASSERT_TRUE(connection.has_value());
  db::Migrator earlier;
  for (const db::Migration& migration : db::migrator()) {
    if (migration.version < before) earlier.push_back(migration);
  }
  ASSERT_TRUE(db::apply_migrations(*connection, earlier).has_value());
  insert_records(*connection, records);
}

Json query(const std::string& path, const std::string& sql) {
  auto connection = db::Connection::open(path, db::Connection::Mode::ReadWrite);
  EXPECT_TRUE(connection.has_value());
  auto rows = db::fetch_rows(*connection, sql);
  EXPECT_TRUE(rows.has_value()) << (rows ? "" : rows.error().debug());
  return rows ? *rows : Json(rows.error().debug());
}

// The first start of this version on the log at `path`, its migrations
// run; what it writes to standard error is not this test's concern.
auto start_quietly(Runtime& runtime, const std::string& path) {
  ::testing::internal::CaptureStderr();
  auto pool = start_database(runtime, "sqlite://" + path);
  ::testing::internal::GetCapturedStderr();
  return pool;
}

// What the summary must hold: the records grouped by UTC day.
std::string grouped_records_sql() {
  std::string sql =
      "select created_at / 86400000 as day, count(*) as record_count, sum(hint_count) as hint_count, "
      "sum(audio_count) as audio_count, sum(duration_ms) as duration_ms, sum(mistake_count) as mistake_count, "
      "min(created_at) as first_created_at, max(created_at) as last_created_at";
  for (int hour = 0; hour < 24; ++hour) {
    char column[64];
    std::snprintf(column, sizeof column, ", sum(created_at / 3600000 %% 24 = %d) as hour_%02d", hour, hour);
    sql += column;
  }
  return sql + " from study_logs group by 1 order by 1";
}
constexpr const char* kSummarySql = "select * from study_log_days order by day";

// The queries whose SQL changed with the summary, with the arguments tried.
struct Asked {
  std::string name;
  std::map<std::string, std::string> args;
};
std::vector<Asked> changed_queries() {
  std::vector<Asked> out = {
      {"fetch_total_study_log_summary", {}}, {"fetch_study_day_counts", {}}, {"fetch_total_mistake_count", {}}};
  for (const char* file : {"a.yaml", "Ann's book.yaml", "c.zip", "none.yaml"}) {
    for (auto [from, to] : std::vector<std::pair<const char*, const char*>>{{"2024-05-01", "2024-05-08"},
                                                                            {"2023-01-01", "2023-01-20"},
                                                                            {"2022-12-25", "2023-01-02"},
                                                                            {"2025-12-28", "2026-01-04"},
                                                                            {"2024-03-09", "2024-03-01"},
                                                                            {"2024-03-09", "never"},
                                                                            {"never", "2024-03-09"}}) {
      out.push_back(
          {"fetch_study_log_file_summary_daily_stack", {{"fromDate", from}, {"toDate", to}, {"filePath", file}}});
    }
  }
  return out;
}

std::string label(const Asked& asked) {
  std::string out = asked.name;
  for (const auto& [key, value] : asked.args) out += " " + key + "=" + value;
  return out;
}

TEST(StatisticsSummaryMigration, KeepsEveryRecordAndGivesTheRowsOfTheEarlierSql) {
  testing::TempDir dir;
  const std::string path = (dir / "database.db").string();
  write_earlier_log(path, fixture_records());
  const std::string every_record = "select * from study_logs order by id";
  const Json records = query(path, every_record);
  const Json mistakes = query(path, "select * from study_log_mistakes order by id");
  std::map<std::string, Json> earlier;
  for (const char* zone : {"JST-9", "Asia/Kolkata"}) {
    TimeZone tz(zone);
    for (const Asked& asked : changed_queries()) {
      earlier[std::string(zone) + " " + label(asked)] = query(path, render_query_before(asked.name, asked.args));
    }
  }

  Runtime runtime{2};
  auto pool = start_quietly(runtime, path);
  ASSERT_TRUE(pool.has_value()) << pool.error().debug();

  EXPECT_EQ(query(path, every_record), records);
  EXPECT_EQ(query(path, "select * from study_log_mistakes order by id"), mistakes);
  EXPECT_EQ(query(path, "select count(*) as n from schema_migrations where version = " +
                            std::to_string(kSummaryVersion) + " and success"),
            Json::parse(R"([{"n":1}])"));
  EXPECT_EQ(query(path, kSummarySql), query(path, grouped_records_sql()));
  for (const char* zone : {"JST-9", "Asia/Kolkata"}) {
    TimeZone tz(zone);
    for (const Asked& asked : changed_queries()) {
      const std::string key = std::string(zone) + " " + label(asked);
      EXPECT_EQ(query(path, render_query(asked.name, asked.args)), earlier[key]) << key;
    }
  }
}

TEST(StatisticsQueries, GiveTheRowsOfTheEarlierSqlInEveryTimeZone) {
  StudyLogDatabase db;
  {
    auto connection = db::Connection::open(db.path(), db::Connection::Mode::ReadWrite);
    ASSERT_TRUE(connection.has_value());
    insert_records(*connection, fixture_records());
  }
  for (const char* zone : kTimeZones) {
    TimeZone tz(zone);
    for (const Asked& asked : changed_queries()) {
      const Json now = db.rows(render_query(asked.name, asked.args));
      ASSERT_TRUE(now.is_array()) << zone << " " << label(asked) << ": " << now;
      EXPECT_EQ(now, db.rows(render_query_before(asked.name, asked.args))) << zone << " " << label(asked);
    }
  }
  // The fixture reaches every way the day counts are made: days whose records
  // midnight splits on the hour and off it, days over which the offset changes,
  // and days that hold no valid date.
  TimeZone new_york("America/New_York");
  const Json days = db.rows(render_query("fetch_study_day_counts"));
  EXPECT_TRUE(days.front()["date"].is_null()) << days.front();
  EXPECT_EQ(db.rows(render_query("fetch_total_study_log_summary"))[0]["sentenceCount"], fixture_records().size());
}

TEST(StatisticsSummary, StaysEqualToTheRecordsThroughInsertsDeletesAndUpdates) {
  StudyLogDatabase db;
  {
    auto connection = db::Connection::open(db.path(), db::Connection::Mode::ReadWrite);
    ASSERT_TRUE(connection.has_value());
    insert_records(*connection, fixture_records());
  }
  ASSERT_EQ(db.rows(kSummarySql), db.rows(grouped_records_sql()));
  struct Edit {
    const char* name;
    std::string sql;
  };
  const std::vector<Edit> edits = {
      {"the first record of a day",
       "delete from study_logs where created_at = (select first_created_at from study_log_days where day = 19400)"},
      {"the last record of a day",
       "delete from study_logs where created_at = (select last_created_at from study_log_days where day = 19401)"},
      {"every record of a day", "delete from study_logs where created_at / 86400000 = 19402"},
      {"records before the epoch", "delete from study_logs where created_at < 0"},
      {"a record moved to another day and hour",
       "update study_logs set created_at = created_at + 86400000 * 3 + 3600000 where id = 50"},
      {"a record moved into an empty day", "update study_logs set created_at = 86400000 * 19402 + 5 where id = 51"},
      {"counts changed",
       "update study_logs set hint_count = 7, audio_count = 2, duration_ms = 1, mistake_count = 9 "
       "where id % 11 = 0"},
      {"a path changed", "update study_logs set file_path = 'z.yaml' where id = 52"},
      {"every seventh record", "delete from study_logs where id % 7 = 0"},
  };
  for (const Edit& edit : edits) {
    const Json done = db.rows(edit.sql);
    ASSERT_TRUE(done.is_array()) << edit.name << ": " << done;
    EXPECT_EQ(db.rows(kSummarySql), db.rows(grouped_records_sql())) << edit.name;
  }
  db.add("a.yaml", "new", 1, 1, 100, 1'700'000'000'123);
  InsertStudyLogRequest with_mistakes{db.library_root() + "/b.yaml", "m", 0, 0, 900, 1'700'000'000'124};
  with_mistakes.mistakes = {{0, "a", "b"}, {3, "c", "d"}};
  ASSERT_TRUE(db.insert(with_mistakes).has_value());
  EXPECT_EQ(db.rows(kSummarySql), db.rows(grouped_records_sql()));
  ASSERT_TRUE(db.rows("delete from study_log_mistakes; delete from study_logs").is_array());
  EXPECT_EQ(db.rows(kSummarySql), Json::array());
}

TEST(StatisticsSummary, StaysEqualToTheRecordsAfterAnImportAndARestore) {
  StudyLogDatabase db;
  testing::TempDir data;
  StudyLogBackups backups(data / "backups");
  auto records = fixture_records();
  const std::vector<Record> here(records.begin(), records.begin() + 1000);
  {
    auto connection = db::Connection::open(db.path(), db::Connection::Mode::ReadWrite);
    ASSERT_TRUE(connection.has_value());
    insert_records(*connection, here);
  }

  // An earlier version's log holding some of the same records and others.
  const auto incoming = data / "incoming.db";
  write_earlier_log(incoming.string(), std::vector<Record>(records.begin() + 500, records.end()));
  auto merged = import_study_log(db.pool(), ImportStudyLogRequest{incoming.string()});
  ASSERT_TRUE(merged.has_value()) << merged.error().message();
  EXPECT_EQ((*merged)["already_present"], 500);
  EXPECT_EQ(db.rows("select count(*) as n from study_logs")[0]["n"], records.size());
  EXPECT_EQ(db.rows(kSummarySql), db.rows(grouped_records_sql()));
  {
    TimeZone tokyo("JST-9");
    EXPECT_EQ(db.rows(render_query("fetch_study_day_counts")), db.rows(render_query_before("fetch_study_day_counts")));
  }

  // A backup an earlier version made, of the first records alone.
  std::filesystem::create_directories(backups.folder());
  const auto backup = backups.folder() / "study-log-2026-12-01.db";
  write_earlier_log(backup.string(), here);
  auto restored = restore_backup(db.pool(), backups, RestoreBackupRequest{backup.string()});
  ASSERT_TRUE(restored.has_value()) << restored.error().message();
  EXPECT_EQ(db.rows("select count(*) as n from study_logs")[0]["n"], here.size());
  EXPECT_EQ(db.rows(kSummarySql), db.rows(grouped_records_sql()));
  db.add("a.yaml", "after", 0, 0, 100, 1'700'000'000'999);
  EXPECT_EQ(db.rows(kSummarySql), db.rows(grouped_records_sql()));
}

// The review schedule's signature of the log at kept ids on both sides of
// every record and around the first, the middle and the last, by the SQL as
// `render` gives it (as it is, or as it was before the totals).
using Render = std::string (*)(const std::string&, const std::map<std::string, std::string>&);
Json signatures(const std::function<Json(const std::string&)>& rows, Render render) {
  const Json bounds = rows("select coalesce(min(id), 0) as first, coalesce(max(id), 0) as last from study_logs");
  const std::int64_t first = bounds[0]["first"], last = bounds[0]["last"];
  Json out = Json::array();
  for (std::int64_t kept : {std::int64_t{-3}, std::int64_t{0}, first, first + 1, last / 2 - 1, last / 2, last / 2 + 1,
                            last - 1, last, last + 7}) {
    out.push_back(rows(render("fetch_review_log_signature", {{"keptId", std::to_string(kept)}})));
  }
  return out;
}

// Records whose signature terms are odd: slowed rates, an empty sentence id
// (whose last character's code is null, a term total() skips), a time before
// the epoch.
constexpr const char* kOddRecords =
    "insert into study_logs (file_path, sentence_id, hint_count, audio_count, duration_ms, created_at, "
    "mistake_count, playback_rate) values "
    "('a.yaml', 's1', 0, 0, 100, 1700000000001, 0, 1.0), ('a.yaml', '', 1, 0, 100, 1700000000002, 0, 0.8), "
    "('b.yaml', 's2', 0, 3, 100, -7, 2, 0.75)";

TEST(ReviewLogTotalsMigration, KeepsEveryRecordAndSignsTheLogAsTheEarlierSql) {
  testing::TempDir dir;
  const std::string path = (dir / "database.db").string();
  write_earlier_log(path, fixture_records(), kTotalsVersion);
  ASSERT_TRUE(query(path, kOddRecords).is_array());
  const std::string every_record = "select * from study_logs order by id";
  const Json records = query(path, every_record);
  const auto rows = [&](const std::string& sql) { return query(path, sql); };
  const Json earlier = signatures(rows, render_query_before);

  Runtime runtime{2};
  auto pool = start_quietly(runtime, path);
  ASSERT_TRUE(pool.has_value()) << pool.error().debug();

  EXPECT_EQ(query(path, every_record), records);
  EXPECT_EQ(signatures(rows, render_query), earlier);
  EXPECT_EQ(signatures(rows, render_query_before), earlier);
}

TEST(ReviewLogTotals, SignTheLogAsTheEarlierSqlThroughInsertsDeletesAndUpdates) {
  StudyLogDatabase db;
  {
    auto connection = db::Connection::open(db.path(), db::Connection::Mode::ReadWrite);
    ASSERT_TRUE(connection.has_value());
    insert_records(*connection, fixture_records());
  }
  const auto rows = [&](const std::string& sql) { return db.rows(sql); };
  const std::vector<std::pair<const char*, std::string>> edits = {
      {"records without every term", kOddRecords},
      {"the first record", "delete from study_logs where id = (select min(id) from study_logs)"},
      {"the last record", "delete from study_logs where id = (select max(id) from study_logs)"},
      {"a record's time", "update study_logs set created_at = created_at + 12345 where id = 40"},
      {"a record's counts", "update study_logs set hint_count = 4, audio_count = 2, mistake_count = 5 where id = 41"},
      {"a record's duration and rate", "update study_logs set duration_ms = 1, playback_rate = 0.5 where id = 42"},
      {"a record's library and sentence",
       "update study_logs set file_path = 'zz.yaml', sentence_id = 'q' where id = 43"},
      {"a sentence id emptied", "update study_logs set sentence_id = '' where id = 45"},
      {"a record's id", "update study_logs set id = (select max(id) from study_logs) + 100 where id = 44"},
      {"every seventh record", "delete from study_logs where id % 7 = 0"},
  };
  for (const auto& [name, sql] : edits) {
    const Json done = db.rows(sql);
    ASSERT_TRUE(done.is_array()) << name << ": " << done;
    EXPECT_EQ(signatures(rows, render_query), signatures(rows, render_query_before)) << name;
  }
  db.add("a.yaml", "new", 1, 1, 100, 1'700'000'000'123);
  EXPECT_EQ(signatures(rows, render_query), signatures(rows, render_query_before));
  ASSERT_TRUE(db.rows("delete from study_log_mistakes; delete from study_logs").is_array());
  EXPECT_EQ(signatures(rows, render_query), signatures(rows, render_query_before));
}

}  // namespace
}  // namespace quillora
