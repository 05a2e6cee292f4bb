// Mistakes and the listening speed in the study log: the second migration on
// a database the first made, the insert with and without mistakes, refused
// entries, and the mistake queries the statistics screen reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/study_log.hpp"
#include "domain/study_log/fetch_rows_by_query.hpp"
#include "domain/study_log/migration.hpp"
#include "domain/study_log/pool.hpp"
#include "support/study_log_database.hpp"
#include "support/study_log_queries.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing_support::StudyLogDatabase;

// A failed query is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The null Json returned then also fails the caller's comparison, so an empty result is
// never dereferenced.
Json query(db::Connection& connection, const std::string& sql) {
  auto rows = db::fetch_rows(connection, sql);
  EXPECT_TRUE(rows.has_value()) << (rows ? "" : rows.error().debug());
  return rows ? *rows : Json();
}

TEST(MistakesMigration, KeepsTheRecordsOfADatabaseMadeByTheFirstMigrationAlone) {
  testing::TempDir dir;
  std::string path = (dir / "database.db").string();
  {
    // This connection lives in a block of its own, so it is gone before start_database opens the
    // same file.
    auto connection = db::Connection::open(path, db::Connection::Mode::ReadWriteCreate);
    ASSERT_TRUE(connection.has_value());
    // Takes the first two entries of the full list. The check on entry 0 stops the test if that
    // list no longer starts with "init".
    db::Migrator first_only(db::migrator().begin(), db::migrator().begin() + 2);
    ASSERT_EQ(first_only[0].description, "init");
    ASSERT_TRUE(db::apply_migrations(*connection, first_only).has_value());
    // Plain SQL that names no mistake, speed or pause column, so what is read from those columns
    // later can only come from the migrations that follow.
    ASSERT_TRUE(connection
                    ->execute("insert into study_logs (file_path, sentence_id, hint_count, audio_count, duration_ms, "
                              "created_at) values ('a.yaml', 's1', 1, 0, 900, 10), ('a.yaml', 's2', 0, 0, 800, 20)")
                    .has_value());
  }
  Runtime runtime{2};
  ::testing::internal::CaptureStderr();
  auto pool = start_database(runtime, "sqlite://" + path);
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(pool.has_value()) << pool.error().debug();

  auto connection = db::Connection::open(path, db::Connection::Mode::ReadWrite);
  ASSERT_TRUE(connection.has_value());
  // Ids and old values must survive unchanged, and both old rows must read as no mistakes, full
  // speed and no pauses: 0, 1.0 and 0.
  EXPECT_EQ(
      query(*connection,
            "select id, sentence_id, hint_count, duration_ms, mistake_count, playback_rate, phrase_pauses "
            "from study_logs order by id"),
      Json::parse(
          R"([{"id":1,"sentence_id":"s1","hint_count":1,"duration_ms":900,"mistake_count":0,"playback_rate":1.0,"phrase_pauses":0},
                            {"id":2,"sentence_id":"s2","hint_count":0,"duration_ms":800,"mistake_count":0,"playback_rate":1.0,"phrase_pauses":0}])"));
  EXPECT_EQ(query(*connection, "select count(*) as n from study_log_mistakes"), Json::parse(R"([{"n":0}])"));
  // The whole history is compared, so "init" must not be recorded a second time, and a new
  // migration needs its row added here.
  EXPECT_EQ(query(*connection, "select version, description from schema_migrations order by version"),
            Json::parse(R"([{"version":20240930094122,"description":"init"},
                            {"version":20261216090000,"description":"mistakes"},
                            {"version":20261217110000,"description":"phrase pauses"},
                            {"version":20261217120000,"description":"statistics summary"},
                            {"version":20261217200000,"description":"review log totals"}])"));
}

// The braces fill path, sentence, hints, audios, duration and creation time by position, so
// reordering the numeric fields of InsertStudyLogRequest would swap values without a compile
// error. The later fields are set by name.
InsertStudyLogRequest completed(std::vector<db::StudyMistake> mistakes, double rate = 1.0, bool phrase_pauses = false) {
  InsertStudyLogRequest req{"/data/lib/a.yaml", "s1", 0, 0, 3000, 100};
  req.mistakes = std::move(mistakes);
  req.playback_rate = rate;
  req.phrase_pauses = phrase_pauses;
  return req;
}

// The record without mistakes goes in first, so the one with mistakes gets id 2 and a study_log_id
// of 2 proves the link to the right parent.
TEST(InsertStudyLog, StoresTheMistakesAsChildrenOfTheRecordWithTheirCountAndTheRate) {
  StudyLogDatabase db;
  ASSERT_TRUE(db.insert(completed({})).has_value());
  ASSERT_TRUE(db.insert(completed({{2, " ", "."}, {5, "é", "e"}}, 0.7)).has_value());
  EXPECT_EQ(db.rows("select id, mistake_count, playback_rate from study_logs order by id"),
            Json::parse(R"([{"id":1,"mistake_count":0,"playback_rate":1.0},
                            {"id":2,"mistake_count":2,"playback_rate":0.7}])"));
  // Ordering by the child's own id shows that mistakes are written in the order of the request.
  // The "é" must come back as the same character, though it takes two bytes in UTF-8.
  EXPECT_EQ(db.rows("select study_log_id, position, expected, typed from study_log_mistakes order by id"),
            Json::parse(R"([{"study_log_id":2,"position":2,"expected":" ","typed":"."},
                            {"study_log_id":2,"position":5,"expected":"é","typed":"e"}])"));
}

// The flag is a bool in the request and an integer in the table: the default false is stored as 0,
// true as 1.
TEST(InsertStudyLog, StoresWhetherPausesBetweenPhrasesWereOn) {
  StudyLogDatabase db;
  ASSERT_TRUE(db.insert(completed({})).has_value());
  ASSERT_TRUE(db.insert(completed({}, 0.8, true)).has_value());
  EXPECT_EQ(db.rows("select id, playback_rate, phrase_pauses from study_logs order by id"),
            Json::parse(R"([{"id":1,"playback_rate":1.0,"phrase_pauses":0},
                            {"id":2,"playback_rate":0.8,"phrase_pauses":1}])"));
}

TEST(InsertStudyLogRequest, ReadsTheOptionalFieldsAndRefusesABadEntryByItsIndex) {
  const Json base = Json::parse(
      R"({"file_path":"/data/lib/a.yaml","sentence_id":"s","hint_count":0,"audio_count":0,"duration_ms":1,"created_at":2})");
  // Absent optional fields are no error; they read as no mistakes, speed 1.0 and pauses off.
  auto without = InsertStudyLogRequest::from_json(base);
  ASSERT_TRUE(without.has_value());
  EXPECT_TRUE(without->mistakes.empty());
  EXPECT_EQ(without->playback_rate, 1.0);
  EXPECT_FALSE(without->phrase_pauses);

  struct Case {
    const char* extra;    // merged into the base request
    const char* refusal;  // empty: accepted
  };
  // Null counts as absent. Both ends of the speed range are accepted, 0.5 and 1, while 0.49 is
  // refused. The integer 1 is a valid speed but not a valid flag. Entry indexes count from 0, so a
  // bad second entry is reported as entry 1.
  const std::vector<Case> cases = {
      {R"({"mistakes":[{"position":0,"expected":"H","typed":"x"}],"playback_rate":0.5})", ""},
      {R"({"mistakes":null,"playback_rate":null})", ""},
      {R"({"mistakes":{"position":0}})", "invalid `mistakes`"},
      {R"({"mistakes":[{"position":0,"expected":"H","typed":"x"},{"position":1,"expected":"a"}]})",
       "invalid `mistakes` entry 1: missing field `typed`"},
      {R"({"mistakes":[{"position":-1,"expected":"H","typed":"x"}]})",
       "invalid `mistakes` entry 0: `position` is below 0"},
      {R"({"mistakes":[{"position":0,"expected":"H","typed":""}]})", "invalid `mistakes` entry 0: `typed` is empty"},
      {R"({"mistakes":[{"position":"0","expected":"H","typed":"x"}]})", "invalid `mistakes` entry 0: invalid type"},
      {R"({"playback_rate":1})", ""},
      {R"({"phrase_pauses":true})", ""},
      {R"({"phrase_pauses":null})", ""},
      {R"({"phrase_pauses":1})", "invalid type"},
      {R"({"playback_rate":0.49})", "invalid `playback_rate`: expected a speed from 0.5 to 1.0, got 0.49"},
      {R"({"playback_rate":0})", "invalid `playback_rate`"},
      {R"({"playback_rate":1.5})", "invalid `playback_rate`"},
  };
  for (const auto& c : cases) {
    // A fresh copy each round keeps the fields of one case out of the next.
    Json request = base;
    request.update(Json::parse(c.extra));
    auto parsed = InsertStudyLogRequest::from_json(request);
    if (std::string(c.refusal).empty()) {
      EXPECT_TRUE(parsed.has_value()) << c.extra << ": " << (parsed ? "" : parsed.error());
    } else {
      ASSERT_FALSE(parsed.has_value()) << c.extra;
      // rfind with position 0 matches only at the start, so a refusal may give just the beginning
      // of the message, such as "invalid `playback_rate`" for a speed of 1.5.
      EXPECT_EQ(parsed.error().rfind(c.refusal, 0), 0u) << parsed.error();
    }
  }
}

TEST(InsertStudyLog, AFailedMistakeLeavesNeitherTheRecordNorAnyMistake) {
  StudyLogDatabase db;
  // The trigger lets position 1 through and aborts at position 9, so the insert fails partway
  // through its list. Creating it yields no rows, hence the empty array.
  ASSERT_EQ(db.rows("create trigger refuse_second before insert on study_log_mistakes "
                    "when new.position = 9 begin select raise(abort, 'refused'); end"),
            Json::array());
  auto failed = db.insert(completed({{1, "a", "b"}, {9, "c", "d"}}));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message().rfind("failed to insert record: ", 0), 0u);
  // Both counts must be 0: the record and its mistakes are stored together or not at all.
  EXPECT_EQ(db.rows("select (select count(*) from study_logs) as logs, (select count(*) from study_log_mistakes) as "
                    "mistakes"),
            Json::parse(R"([{"logs":0,"mistakes":0}])"));
}

TEST(MistakeQueries, CountTheMistakesOfEachDayAndInTotal) {
  StudyLogDatabase db;
  // 2024-05-03 23:30 and 2024-05-04 01:00 at +09:00.
  auto at = [](std::int64_t ms, std::vector<db::StudyMistake> mistakes) {
    InsertStudyLogRequest req{"/data/lib/a.yaml", "s", 0, 0, 1, ms};
    req.mistakes = std::move(mistakes);
    return req;
  };
  // Both instants fall on 3 May in UTC (14:30 and 16:00), so counting by UTC day would give 3
  // mistakes on the 3rd and none on the 4th, instead of 1 and 2.
  ASSERT_TRUE(db.insert(at(1714746600000, {{0, "a", "b"}})).has_value());
  ASSERT_TRUE(db.insert(at(1714752000000, {{0, "a", "b"}, {1, "c", "d"}})).has_value());
  // A record without mistakes on the same day must leave that day's count at 2.
  ASSERT_TRUE(db.insert(at(1714752000000, {})).has_value());
  // The range includes both ends and comes back newest first; 2 May has no records but still gets
  // a row with 0.
  Json daily = db.rows(testing_support::render_query("fetch_study_log_daily_mistake_counts",
                                                     {{"fromDate", "2024-05-02"}, {"toDate", "2024-05-04"}}));
  EXPECT_EQ(daily, Json::parse(R"([{"date":"2024-05-04","mistakeCount":2},{"date":"2024-05-03","mistakeCount":1},
                                  {"date":"2024-05-02","mistakeCount":0}])"));
  // The total takes no dates: 1 + 2 + 0 over the three records.
  EXPECT_EQ(db.rows(testing_support::render_query("fetch_total_mistake_count", {})),
            Json::parse(R"([{"mistakeCount":3}])"));
}

}  // namespace
}  // namespace quillora
