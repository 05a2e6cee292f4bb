// The study-log commands: the relative path, the insert and its refusals, the
// row maps of fetch_rows_by_query, and the two fixed reads.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "commands/study_log.hpp"
#include "domain/study_log/fetch_recent_study_log_summary.hpp"
#include "domain/study_log/fetch_rows_by_query.hpp"
#include "support/study_log_database.hpp"

namespace quillora {
namespace {

using testing_support::StudyLogDatabase;

// The root must match byte for byte and be followed by a slash. For "/data/library/..." the byte
// after "/data/lib" is "r", so nothing matches. The file system is not asked and dots are not
// resolved: "/data/lib/../x.yaml" gives "../x.yaml".
TEST(ToRelativePath, KeepsWhatFollowsTheRootAndItsSlash) {
  struct Case {
    const char* path;
    const char* root;
    // No value means the path is not under the root. An empty string is a valid result, given for
    // the root followed by just its slash.
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"/data/lib/basic.quillora.yaml", "/data/lib", "basic.quillora.yaml"},
      {"/data/lib/english/basic.quillora.yaml", "/data/lib", "english/basic.quillora.yaml"},
      {"/data/library/basic.quillora.yaml", "/data/lib", std::nullopt},
      {"/data/lib", "/data/lib", std::nullopt},
      {"/data/lib/", "/data/lib", ""},
      {"/data/lib/basic.quillora.yaml", "/data/lib/", std::nullopt},
      {"/data/lib//basic.quillora.yaml", "/data/lib/", "basic.quillora.yaml"},  // byte-exact prefix
      {"/data/lib/basic.quillora.yaml", "", "data/lib/basic.quillora.yaml"},
      {"relative.yaml", "", std::nullopt},
      {"/Data/Lib/basic.quillora.yaml", "/data/lib", std::nullopt},
      {"/data/lib/../x.yaml", "/data/lib", "../x.yaml"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_relative_path(c.path, c.root), c.expected) << c.path << " under " << c.root;
  }
}

// Fixes the hint count at 1, the audio count at 2 and the duration at 3000, so that tests vary
// only the path, the sentence and the time. The values are given by position and must keep the
// order of the request's fields.
InsertStudyLogRequest record(std::string path, std::string sentence, std::int64_t created_at) {
  return InsertStudyLogRequest{std::move(path), std::move(sentence), 1, 2, 3000, created_at};
}

TEST(InsertStudyLog, StoresThePathRelativeToTheLibraryRoot) {
  StudyLogDatabase db;
  ASSERT_TRUE(db.insert(record("/data/lib/basic.quillora.yaml", "s1", 10)).has_value());
  ASSERT_TRUE(db.insert(record("/data/lib/english/basic.quillora.yaml", "s1", 20)).has_value());
  ASSERT_TRUE(db.insert(record("/data/lib/", "s1", 30)).has_value());
  // The apostrophe must be stored as it is and not end an SQL string, and the negative numbers
  // show that the insert puts no lower bound of zero on counts, duration or time.
  auto last = db.insert(InsertStudyLogRequest{"/data/lib/x.yaml", "it's", -4, -5, -6, -7});
  ASSERT_TRUE(last.has_value());
  // A successful insert answers with JSON null, not with the new row's id.
  EXPECT_EQ(*last, Json(nullptr));
  EXPECT_EQ(db.rows("select id, file_path, sentence_id, hint_count, audio_count, duration_ms, created_at "
                    "from study_logs order by id"),
            Json::parse(R"([
      {"id":1,"file_path":"basic.quillora.yaml","sentence_id":"s1","hint_count":1,"audio_count":2,"duration_ms":3000,"created_at":10},
      {"id":2,"file_path":"english/basic.quillora.yaml","sentence_id":"s1","hint_count":1,"audio_count":2,"duration_ms":3000,"created_at":20},
      {"id":3,"file_path":"","sentence_id":"s1","hint_count":1,"audio_count":2,"duration_ms":3000,"created_at":30},
      {"id":4,"file_path":"x.yaml","sentence_id":"it's","hint_count":-4,"audio_count":-5,"duration_ms":-6,"created_at":-7}
    ])"));
}

// No field or combination of fields is unique: the same sentence logged twice in the same
// millisecond counts as two records.
TEST(InsertStudyLog, TwoEqualRecordsAreBothStored) {
  StudyLogDatabase db;
  ASSERT_TRUE(db.insert(record("/data/lib/a.yaml", "s", 5)).has_value());
  ASSERT_TRUE(db.insert(record("/data/lib/a.yaml", "s", 5)).has_value());
  EXPECT_EQ(db.rows("select count(*) as n from study_logs"), Json::parse(R"([{"n":2}])"));
}

TEST(InsertStudyLog, RefusesAPathOutsideTheRootAndWritesNothing) {
  // Three ways to miss the root: a sibling directory that shares its first letters, the root
  // itself without a slash, and a relative path.
  for (const char* path : {"/data/library/basic.quillora.yaml", "/data/lib", "data/lib/a.yaml"}) {
    // A new database for each path ties the zero row count below to this one refusal.
    StudyLogDatabase db;
    auto refused = db.insert(record(path, "s", 1));
    ASSERT_FALSE(refused.has_value()) << path;
    EXPECT_EQ(refused.error().to_json(),
              Json::parse(R"({"name":"Generic","message":"file_path must be the absolute path in library path"})"));
    EXPECT_EQ(db.rows("select count(*) as n from study_logs"), Json::parse(R"([{"n":0}])"));
  }
  // A root that already ends in a slash still needs one more after it: "/data/lib//" does not
  // begin "/data/lib/a.yaml", so even a file in the library is refused.
  StudyLogDatabase trailing("/data/lib/");
  EXPECT_FALSE(trailing.insert(record("/data/lib/a.yaml", "s", 1)).has_value());
}

TEST(InsertStudyLog, ReportsADatabaseFailureWithItsPrefix) {
  StudyLogDatabase db;
  // A statement without rows gives an empty array and a failing one gives a string, so this also
  // checks that the table was really dropped.
  ASSERT_EQ(db.rows("drop table study_logs"), Json::array());
  // The path is a valid one, so the request passes the path check and fails only at the missing
  // table.
  auto failed = db.insert(record("/data/lib/a.yaml", "s", 1));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(),
            "failed to insert record: Database(SqliteError { code: 1, message: \"no such table: study_logs\" })");
}

// The value decides the JSON type, not the column: blobs become arrays of byte values, and so does
// text that is not valid UTF-8, as x'ff61' gives [255,97]. Infinities become null because JSON has
// no number for them. With two columns of one name the later value wins, and the rows of several
// statements are joined in one array.
TEST(FetchRowsByQuery, ConvertsEveryCellByItsStorageClass) {
  StudyLogDatabase db;
  struct Case {
    const char* sql;
    const char* json;  // the result as the bridge writes it
  };
  const std::vector<Case> cases = {
      {"select 42 as v, -9223372036854775808 as m", R"([{"v":42,"m":-9223372036854775808}])"},
      {"select 1.5 as v", R"([{"v":1.5}])"},
      {"select 3.0 as v", R"([{"v":3.0}])"},
      {"select 0.1 as v, 1e300 as w, -2.5e-7 as x", R"([{"v":0.1,"w":1e+300,"x":-2.5e-07}])"},
      {"select 9e999 as v, -9e999 as w", R"([{"v":null,"w":null}])"},
      {"select x'0102' as v, x'' as w", R"([{"v":[1,2],"w":[]}])"},
      {"select cast(x'ff61' as text) as v", R"([{"v":[255,97]}])"},
      {"select 'héllo' as v, '' as w", R"([{"v":"héllo","w":""}])"},
      {"select null as v", R"([{"v":null}])"},
      {"select 1 as a, 2 as a", R"([{"a":2}])"},
      {"select 1 + 1, count(*) from study_logs", R"j([{"1 + 1":2,"count(*)":0}])j"},
      {"select 1 as a; select 2 as b union all select 3", R"([{"a":1},{"b":2},{"b":3}])"},
      {"select 1 as a where 0", R"([])"},
      {"  -- only a comment\n ", R"([])"},
      {"create table t (x); insert into t values (1); select x from t;", R"([{"x":1}])"},
  };
  for (const auto& c : cases) {
    // The cases share one database. None of them writes to study_logs, which is why count(*) can
    // be expected to be 0.
    Json rows = db.rows(c.sql);
    // Compared as written text, since 3 and 3.0 are equal as numbers but must reach the caller in
    // different forms. Parsing the expected text first evens out its spelling.
    EXPECT_EQ(rows.dump(), Json::parse(c.json).dump()) << c.sql;
  }
}

TEST(FetchRowsByQuery, FailsWithSqlitesMessageAndKeepsEarlierStatements) {
  StudyLogDatabase db;
  EXPECT_EQ(db.rows("selec 1"),
            Json("failed to fetch record: Database(SqliteError { code: 1, message: \"near \\\"selec\\\": syntax "
                 "error\" })"));
  // The first statement stays executed; no rows come back.
  Json failed = db.rows("create table kept (x); select 1 as a; select * from missing");
  // A string instead of an array shows that the row already produced by "select 1 as a" was
  // dropped with the failure.
  ASSERT_TRUE(failed.is_string());
  EXPECT_EQ(failed.get<std::string>(),
            "failed to fetch record: Database(SqliteError { code: 1, message: \"no such table: missing\" })");
  // The statements do not run as one transaction: had the batch been rolled back, this query would
  // report a missing table instead of zero rows.
  EXPECT_EQ(db.rows("select count(*) as n from kept"), Json::parse(R"([{"n":0}])"));
}

TEST(FetchRowsByQuery, RefusesSqlWithANulCharacterWherever) {
  StudyLogDatabase db;
  const std::string refused =
      "failed to fetch record: Database(SqliteError { code: 21, message: \"the SQL text contains a NUL character\" })";
  // The lengths are given because a string built from a bare literal stops at the first NUL:
  // "select 1" and its NUL make 9. The NUL stands after a statement, before one, behind a finished
  // statement and behind a comment, so the check must cover the whole text and not just the part
  // that SQLite would compile.
  for (std::string sql : {std::string("select 1\0", 9), std::string("\0select 1", 9), std::string("select 1; \0", 12),
                          std::string(" -- c\n\0", 7)}) {
    // Dumping the SQL as JSON escapes the NUL, which keeps the failure message readable.
    EXPECT_EQ(db.rows(sql), Json(refused)) << Json(sql).dump();
  }
}

TEST(FetchStudyLogs, ReturnsTheNewestRecordsFirst) {
  StudyLogDatabase db;
  // Since 7 and 10 share no factor, the times are 0 to 9 once each but out of insertion order: i =
  // 7 gets 49 % 10 = 9, i = 4 gets 8 and i = 1 gets 7. Sorting by id instead of by time would
  // therefore fail.
  for (int i = 0; i < 10; ++i) db.add("a.yaml", "s" + std::to_string(i), i, 0, 100, (i * 7) % 10);
  // The number in this request works as a row limit here, although its field is called days: 3
  // returns three records, whatever their age.
  auto three = study_log::fetch_logs(db.runtime(), db.pool(), FetchStudyLogsRequest{3});
  ASSERT_TRUE(three.has_value());
  ASSERT_EQ((*three)["study_logs"].size(), 3u);
  EXPECT_EQ((*three)["study_logs"][0],
            Json::parse(R"({"id":8,"file_path":"a.yaml","sentence_id":"s7","hint_count":7,"audio_count":0,)"
                        R"("duration_ms":100,"created_at":9})"));
  EXPECT_EQ((*three)["study_logs"][1]["created_at"], 8);
  EXPECT_EQ((*three)["study_logs"][2]["created_at"], 7);
  EXPECT_EQ(study_log::fetch_logs(db.runtime(), db.pool(), FetchStudyLogsRequest{0})->dump(), R"({"study_logs":[]})");
  // A negative limit means no limit, as in SQLite's LIMIT, so all ten records come back.
  EXPECT_EQ((*study_log::fetch_logs(db.runtime(), db.pool(), FetchStudyLogsRequest{-1}))["study_logs"].size(), 10u);
}

TEST(FetchRecentStudyLogSummaries, CountsOnlyTheRecentDays) {
  StudyLogDatabase db;
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const std::int64_t day = 86'400'000;
  db.add("a.yaml", "s1", 1, 2, 300, now);
  db.add("a.yaml", "s2", 3, 0, 400, now);
  // Ten days old and so outside the seven asked for. The sums below come from the other two
  // records alone: hints 1 + 3, audio 2 + 0, duration 300 + 400.
  db.add("a.yaml", "s3", 5, 5, 500, now - 10 * day);
  auto recent = study_log::fetch_recent_summaries(db.runtime(), db.pool(), FetchRecentStudyLogSummariesRequest{7});
  ASSERT_TRUE(recent.has_value());
  ASSERT_EQ((*recent)["summaries"].size(), 1u);
  Json today = (*recent)["summaries"][0];
  Json expected = Json::parse(R"({"date":"","sentence_count":2,"hint_count":4,"audio_count":2,"duration_ms":700})");
  // The date depends on when the test runs, so it is copied over for this comparison and checked
  // separately below.
  expected["date"] = today["date"];
  EXPECT_EQ(today.dump(), expected.dump());
  time_t seconds = static_cast<time_t>(now / 1000);
  char expected_day[11];
  // Days are cut at midnight UTC, hence gmtime and not local time. The buffer holds ten characters
  // and the terminating NUL.
  std::strftime(expected_day, sizeof expected_day, "%Y-%m-%d", std::gmtime(&seconds));
  EXPECT_EQ(today["date"], expected_day);
}

TEST(FetchRecentStudyLogSummaries, TheIndexBoundChangesNothing) {
  // Days around a fixed "now", including records with negative times, against
  // the same condition without the narrowing bound.
  StudyLogDatabase db;
  const std::int64_t day = 86'400'000;
  const std::int64_t now = 1'714'953'600'000;  // 2024-05-06 00:00 UTC
  // The times sit on both sides of day borders: now - 7 * day is the first millisecond of April
  // 29, and one millisecond less belongs to April 28. Negative times are divided towards zero:
  // -86400500 / 1000 gives -86400, which is 1969-12-31, where rounding down would give the day
  // before. A bound that rounds differently would lose such rows.
  for (std::int64_t t : {now, now - 1, now - day, now - 7 * day, now - 7 * day - 1, now - 8 * day, now + day,
                         std::int64_t{-1500}, std::int64_t{-86'400'500}, std::int64_t{0}}) {
    db.add("a.yaml", "s", 1, 1, 1, t);
  }
  // May 6, 2024 is day 19849 after 1970-01-01, so at midnight 19849 still includes the record at
  // time 0 and 19848 does not. A negative count asks for days that lie after now, which the 1970
  // text finds among the 2024 records.
  for (int days : {-3, 0, 1, 6, 7, 8, 20000, 19849, 19848}) {
    // The time of day counts towards the age: April 29 is exactly 7 days old at midnight but about
    // 7.52 at 12:34, so a limit of 7 keeps it in the first case and drops it in the second.
    for (std::string now_text : {"2024-05-06 00:00:00", "2024-05-06 12:34:56.789", "1970-01-02 00:00:00"}) {
      auto pool = db.pool().pool.lock();
      auto fast = db::fetch_recent_study_log_summary(**pool, days, now_text);
      ASSERT_TRUE(fast.has_value());
      Json plain = *db::fetch_rows(
          **(*pool)->acquire(),
          "select date(created_at / 1000, 'unixepoch') as date, count(*) as n from study_logs where julianday('" +
              now_text + "') - julianday(date(created_at / 1000, 'unixepoch')) <= " + std::to_string(days) +
              " group by date order by date");
      // Must stop the test on a difference, because the loop uses one index for both results. Rows
      // are compared by position, so the tested query has to return its days in ascending order
      // too.
      ASSERT_EQ(fast->size(), plain.size()) << days << " " << now_text;
      for (std::size_t i = 0; i < fast->size(); ++i) {
        EXPECT_EQ((*fast)[i].date, plain[i]["date"]);
        EXPECT_EQ((*fast)[i].sentence_count, plain[i]["n"]);
      }
    }
  }
}

// Unknown keys such as "x" are ignored, while a missing field is refused by name. Values are not
// converted: the string "7" is no number.
TEST(StudyLogRequests, DecodeTheirFieldsAndRefuseWrongOnes) {
  auto ok = InsertStudyLogRequest::from_json(Json::parse(
      R"({"file_path":"/a","sentence_id":"s","hint_count":1,"audio_count":2,"duration_ms":3,"created_at":4,"x":0})"));
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->created_at, 4);
  EXPECT_EQ(InsertStudyLogRequest::from_json(Json::parse(R"({"file_path":"/a"})")).error(),
            "missing field `sentence_id`");
  EXPECT_EQ(FetchStudyLogsRequest::from_json(Json::parse(R"({"days":"7"})")).error(),
            "invalid type: string \"7\", expected i32");
  // This is 2 to the power of 32, which would become 0 if it were simply cut to 32 bits.
  EXPECT_EQ(FetchRecentStudyLogSummariesRequest::from_json(Json::parse(R"({"days":4294967296})")).error(),
            "invalid value: integer `4294967296`, expected i32");
  EXPECT_EQ(FetchStudyLogsRequest::from_json(Json::parse(R"({"days":-1})"))->days, -1);
  EXPECT_EQ(FetchStudyLogsRequest::from_json(Json::parse(R"({"days":2147483647})"))->days, 2147483647);
  EXPECT_EQ(FetchStudyLogsRequest::from_json(Json::parse(R"({"days":-2147483648})"))->days, -2147483648);
  EXPECT_FALSE(FetchStudyLogsRequest::from_json(Json::parse(R"({"days":-2147483649})")).has_value());
  EXPECT_EQ(FetchStudyLogsRequest::from_json(Json::parse("[]")).error(),
            "invalid type: sequence, expected struct FetchStudyLogsRequest");
  EXPECT_EQ(FetchRowsByQueryRequest::from_json(Json::parse(R"({"sql":1})")).error(),
            "invalid type: integer `1`, expected a string");
}

// JSON integers may reach 18446744073709551615, which a plain cast to a signed 64-bit value would
// turn into -1. Each of the four number fields is tried with a value that is too large.
TEST(StudyLogRequests, RefuseCountsAndTimesOutsideTheSigned64BitRange) {
  const std::string fields = R"("file_path":"/a","sentence_id":"s")";
  struct Case {
    std::string counts;
    std::string error;  // empty: accepted
  };
  for (const Case& c : std::vector<Case>{
           {R"("hint_count":9223372036854775807,"audio_count":0,"duration_ms":0,"created_at":-9223372036854775808)",
            ""},
           {R"("hint_count":9223372036854775808,"audio_count":0,"duration_ms":0,"created_at":0)",
            "invalid value: integer `9223372036854775808`, expected i64"},
           {R"("hint_count":0,"audio_count":18446744073709551615,"duration_ms":0,"created_at":0)",
            "invalid value: integer `18446744073709551615`, expected i64"},
           {R"("hint_count":0,"audio_count":0,"duration_ms":18446744073709551615,"created_at":0)",
            "invalid value: integer `18446744073709551615`, expected i64"},
           {R"("hint_count":0,"audio_count":0,"duration_ms":0,"created_at":9223372036854775808)",
            "invalid value: integer `9223372036854775808`, expected i64"},
       }) {
    auto decoded = InsertStudyLogRequest::from_json(Json::parse("{" + fields + "," + c.counts + "}"));
    if (c.error.empty()) {
      // The streamed message is evaluated only when the expectation fails, so error() is not
      // called on a successful result.
      EXPECT_TRUE(decoded.has_value()) << c.counts << ": " << decoded.error();
    } else {
      ASSERT_FALSE(decoded.has_value()) << c.counts;
      EXPECT_EQ(decoded.error(), c.error) << c.counts;
    }
  }
}

}  // namespace
}  // namespace quillora
