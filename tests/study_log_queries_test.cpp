// The statistics queries of the interface (ui/src/queries), rendered as the
// interface renders them and run through fetch_rows_by_query on hand-made rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "support/study_log_database.hpp"
#include "support/study_log_queries.hpp"
#include "support/time_zone.hpp"

namespace quillora {
namespace {

using testing_support::render_query;
using testing_support::StudyLogDatabase;
using testing_support::TimeZone;

// Milliseconds since the epoch of a wall-clock time at +09:00.
std::int64_t at_plus9(int year, int month, int day, int hour, int minute = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  return (static_cast<std::int64_t>(timegm(&tm)) - 9 * 3600) * 1000;
}

Json run(StudyLogDatabase& db, const std::string& name, const std::map<std::string, std::string>& args = {}) {
  return db.rows(render_query(name, args));
}

Json sentence_summaries(StudyLogDatabase& db, const std::string& file) {
  return run(db, "fetch_study_log_sentence_summaries", {{"filePath", file}});
}
Json file_summary(StudyLogDatabase& db, const std::string& file) {
  return run(db, "fetch_study_log_file_summary", {{"filePath", file}});
}
Json daily_stack(StudyLogDatabase& db, const std::string& file, const std::string& from, const std::string& to) {
  return run(db, "fetch_study_log_file_summary_daily_stack", {{"fromDate", from}, {"toDate", to}, {"filePath", file}});
}
Json daily(StudyLogDatabase& db, const std::string& from, const std::string& to) {
  return run(db, "fetch_study_log_daily_summaries", {{"fromDate", from}, {"toDate", to}});
}

Json summary(int completed, int studying) {
  return Json::parse(R"([{"completedSentenceCount":)" + std::to_string(completed) + R"(,"studyingSentenceCount":)" +
                     std::to_string(studying) + "}]");
}

TEST(QueryTemplates, RenderValuesAsOneLiteralWithQuotesDoubled) {
  EXPECT_EQ(testing_support::sql_string_literal("Ann's 'book'"), "'Ann''s ''book'''");
  std::string sql = render_query("fetch_study_log_file_summary", {{"filePath", "it's"}});
  EXPECT_NE(sql.find("file_path = 'it''s'"), std::string::npos);
  EXPECT_EQ(sql.find("{{"), std::string::npos);
}

TEST(SentenceSummaries, JudgeEachSentenceByItsLatestRecordOfTheFile) {
  StudyLogDatabase db;
  const std::string file = "Ann's book.quillora.yaml";
  db.add(file, "a", 2, 1, 100, 1000);  // a: helped twice, then finished without help
  db.add(file, "a", 0, 3, 100, 2000);
  db.add(file, "a", 0, 0, 100, 3000);
  db.add(file, "b", 0, 0, 100, 1000);  // b: without help, then one hint
  db.add(file, "b", 1, 0, 100, 4000);
  db.add("other.yaml", "a", 5, 5, 100, 9000);  // another library's later record of "a"
  db.add("Ann", "c", 0, 0, 100, 1000);         // the path up to the quote is another library

  EXPECT_EQ(sentence_summaries(db, file), Json::parse(R"([
      {"sentence_id":"a","is_completed":1,"is_studying":0,"created_at":3000},
      {"sentence_id":"b","is_completed":0,"is_studying":1,"created_at":4000}])"));
  EXPECT_EQ(file_summary(db, file), summary(1, 1));
  EXPECT_EQ(file_summary(db, "Ann"), summary(1, 0));
  EXPECT_EQ(sentence_summaries(db, "x' or '1'='1"), Json::array());
  EXPECT_EQ(file_summary(db, "x' or '1'='1"), summary(0, 0));
}

TEST(SentenceSummaries, KeepEveryRecordSharingTheLatestTime) {
  StudyLogDatabase db;
  db.add("a.yaml", "s", 0, 0, 10, 500);
  db.add("a.yaml", "s", 0, 1, 20, 500);
  db.add("a.yaml", "t", 1, 1, 30, 100);
  Json rows = sentence_summaries(db, "a.yaml");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["sentence_id"], "s");
  EXPECT_EQ(rows[1]["sentence_id"], "s");
  EXPECT_EQ(rows[0]["is_completed"].get<int>() + rows[1]["is_completed"].get<int>(), 1);
  EXPECT_EQ(rows[2], Json::parse(R"({"sentence_id":"t","is_completed":0,"is_studying":1,"created_at":100})"));
  EXPECT_EQ(file_summary(db, "a.yaml"), summary(1, 2));
}

TEST(FileSummary, CountsOnlyItsOwnLibrary) {
  StudyLogDatabase db;
  db.add("one.yaml", "s1", 0, 0, 10, 777);
  db.add("two.yaml", "s1", 1, 0, 10, 777);
  db.add("two.yaml", "s2", 0, 0, 10, 777);
  EXPECT_EQ(file_summary(db, "one.yaml"), summary(1, 0));
  EXPECT_EQ(file_summary(db, "two.yaml"), summary(1, 1));
  EXPECT_EQ(file_summary(db, "three.yaml"), summary(0, 0));
  EXPECT_EQ(sentence_summaries(db, "three.yaml"), Json::array());
}

Json daily_row(const std::string& date, int count, int completed, int studying, int hints, int audios, int duration) {
  Json row = Json::object();
  row["date"] = date;
  row["sentenceCount"] = count;
  row["completedSentenceCount"] = completed;
  row["studyingSentenceCount"] = studying;
  row["hintCount"] = hints;
  row["audioCount"] = audios;
  row["durationMs"] = duration;
  return row;
}

TEST(DailySummaries, GiveEveryDayOfTheRangeNewestFirst) {
  StudyLogDatabase db;
  Json expected = Json::array();
  for (int d = 8; d >= 1; --d) expected.push_back(daily_row("2024-05-0" + std::to_string(d), 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(daily(db, "2024-05-01", "2024-05-08"), expected);
}

TEST(DailySummaries, CountRecordsByTheirDayAtPlusNine) {
  StudyLogDatabase db;
  db.add("a.yaml", "s1", 0, 0, 100, at_plus9(2024, 5, 3, 23, 30));  // 14:30 UTC on 05-03
  db.add("b.yaml", "s1", 2, 1, 200, at_plus9(2024, 5, 4, 1, 0));    // 16:00 UTC on 05-03
  db.add("a.yaml", "s1", 0, 4, 300, at_plus9(2024, 5, 4, 1, 0));
  db.add("a.yaml", "s2", 0, 0, 400, at_plus9(2024, 5, 1, 5, 0));      // 20:00 UTC on 04-30
  db.add("a.yaml", "s3", 0, 0, 500, at_plus9(2024, 5, 1, 0, 0));      // first instant of the range
  db.add("a.yaml", "s3", 0, 0, 600, at_plus9(2024, 5, 1, 0, 0) - 1);  // last of the day before
  db.add("a.yaml", "s4", 0, 0, 700, at_plus9(2024, 5, 9, 0, 0) - 1);  // last of the range
  db.add("a.yaml", "s4", 0, 0, 800, at_plus9(2024, 5, 9, 0, 0));      // first after it

  Json rows = daily(db, "2024-05-01", "2024-05-08");
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0], daily_row("2024-05-08", 1, 1, 0, 0, 0, 700));
  EXPECT_EQ(rows[4], daily_row("2024-05-04", 2, 0, 2, 2, 5, 500));
  EXPECT_EQ(rows[5], daily_row("2024-05-03", 1, 1, 0, 0, 0, 100));
  EXPECT_EQ(rows[7], daily_row("2024-05-01", 2, 2, 0, 0, 0, 900));
  EXPECT_EQ(rows[6], daily_row("2024-05-02", 0, 0, 0, 0, 0, 0));

  // fromDate later than toDate: fromDate alone, still with its records.
  EXPECT_EQ(daily(db, "2024-05-04", "2024-05-01"), Json::array({daily_row("2024-05-04", 2, 0, 2, 2, 5, 500)}));
  // An invalid toDate leaves fromDate alone; an invalid fromDate leaves no day.
  EXPECT_EQ(daily(db, "2024-05-03", "someday"), Json::array({daily_row("2024-05-03", 1, 1, 0, 0, 0, 100)}));
  EXPECT_EQ(daily(db, "someday", "2024-05-03"), Json::array());
}

TEST(DailyStack, GrowsOverTheDaysFromTheFirstStudy) {
  StudyLogDatabase db;
  const std::string file = "Bob's.yaml";
  db.add(file, "x", 0, 0, 100, at_plus9(2024, 5, 5, 23, 30));  // x completed on 05-05 (14:30 UTC)
  db.add(file, "y", 0, 0, 10, at_plus9(2024, 5, 6, 1, 0));     // y completed on 05-06 (16:00 UTC on 05-05)
  db.add(file, "x", 2, 1, 300, at_plus9(2024, 5, 7, 12, 0));   // x studied with help on 05-07
  db.add(file, "z", 1, 1, 5000, at_plus9(2024, 5, 9, 0, 0));   // after the range
  db.add("other.yaml", "x", 0, 0, 9, at_plus9(2024, 5, 2, 12, 0));

  EXPECT_EQ(daily_stack(db, file, "2024-05-01", "2024-05-08"), Json::array({
                                                                   daily_row("2024-05-08", 2, 1, 1, 2, 1, 310),
                                                                   daily_row("2024-05-07", 2, 1, 1, 2, 1, 310),
                                                                   daily_row("2024-05-06", 2, 2, 0, 0, 0, 110),
                                                                   daily_row("2024-05-05", 1, 1, 0, 0, 0, 100),
                                                               }));
  EXPECT_EQ(daily_stack(db, file, "2024-05-08", "2024-05-01"),
            Json::array({daily_row("2024-05-08", 2, 1, 1, 2, 1, 310)}));
  EXPECT_EQ(daily_stack(db, file, "2024-05-01", "2024-05-04"), Json::array());
  EXPECT_EQ(daily_stack(db, "none.yaml", "2024-05-01", "2024-05-08"), Json::array());
  EXPECT_EQ(daily_stack(db, file, "2024-05-06", "never"), Json::array({daily_row("2024-05-06", 2, 2, 0, 0, 0, 110)}));
  EXPECT_EQ(daily_stack(db, file, "never", "2024-05-08"), Json::array());
}

TEST(TotalSummary, SumsEverythingAndCountsLocalDays) {
  StudyLogDatabase db;
  EXPECT_EQ(run(db, "fetch_total_study_log_summary"),
            Json::parse(R"([{"sentenceCount":0,"hintCount":0,"audioCount":0,"durationMs":0,"days":0}])"));

  db.add("a.yaml", "s1", 1, 2, 300, at_plus9(2024, 5, 3, 23, 30));  // 14:30 UTC on 05-03
  db.add("b.yaml", "s1", 3, 0, 400, at_plus9(2024, 5, 4, 1, 0));    // 16:00 UTC on 05-03
  db.add("b.yaml", "s2", 0, 0, 500, at_plus9(2024, 5, 4, 2, 0));    // 17:00 UTC on 05-03
  {
    TimeZone tokyo("JST-9");
    EXPECT_EQ(run(db, "fetch_total_study_log_summary"),
              Json::parse(R"([{"sentenceCount":3,"hintCount":4,"audioCount":2,"durationMs":1200,"days":2}])"));
  }
  {
    TimeZone utc("UTC0");
    EXPECT_EQ(run(db, "fetch_total_study_log_summary")[0]["days"], 1);
  }
}

Json review_row(const std::string& file, const std::string& sentence, int hints, int audios, int duration,
                std::int64_t created_at, int mistakes = 0, double rate = 1.0, int phrase_pauses = 0) {
  Json row = Json::object();
  row["file_path"] = file;
  row["sentence_id"] = sentence;
  row["hint_count"] = hints;
  row["audio_count"] = audios;
  row["duration_ms"] = duration;
  row["created_at"] = created_at;
  row["mistake_count"] = mistakes;
  row["playback_rate"] = rate;
  row["phrase_pauses"] = phrase_pauses;
  return row;
}

// A part of the records as the record page's query packs it (one row: the
// count, each number column joined by commas with an empty value or NULL for
// null, each text column a JSON array) as a row a record, keyed like the
// other review queries' rows.
Json unpacked(const Json& answer) {
  EXPECT_EQ(answer.size(), 1u) << answer.dump();
  if (answer.size() != 1) return Json::array();
  const Json& packed = answer[0];
  const auto count = packed.at("count").get<std::size_t>();
  Json rows = Json::array();
  for (std::size_t i = 0; i < count; ++i) rows.push_back(Json::object());
  for (const auto& [column, value] : packed.items()) {
    if (column == "count") continue;
    if (column == "file_path" || column == "sentence_id") {
      const Json texts = Json::parse(value.get<std::string>());
      EXPECT_EQ(texts.size(), count) << column;
      for (std::size_t i = 0; i < count && i < texts.size(); ++i) rows[i][column] = texts[i];
      continue;
    }
    std::vector<std::string> numbers;
    if (count > 0) {
      std::string text = value.get<std::string>();
      for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        numbers.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    }
    EXPECT_EQ(numbers.size(), count) << column;
    for (std::size_t i = 0; i < count && i < numbers.size(); ++i) {
      const std::string& number = numbers[i];
      if (number.empty() || number == "NULL") {
        rows[i][column] = nullptr;
      } else if (number.find_first_of(".eE") != std::string::npos) {
        rows[i][column] = std::stod(number);
      } else {
        rows[i][column] = std::stoll(number);
      }
    }
  }
  return rows;
}

// The review schedule reads every record oldest first, with the columns it
// grades (records written without mistakes or speed read as none and 1.0);
// the study calendar counts records by local day.
TEST(ReviewQueries, ListEveryRecordOldestFirstAndCountLocalDays) {
  StudyLogDatabase db;
  const std::map<std::string, std::string> every = {{"afterId", "0"}, {"lastId", "9"}};
  EXPECT_EQ(run(db, "fetch_review_records", every), Json::array());
  EXPECT_EQ(run(db, "fetch_study_day_counts"), Json::array());

  const std::int64_t first = at_plus9(2024, 5, 3, 23, 30);  // 14:30 UTC on 05-03
  const std::int64_t second = at_plus9(2024, 5, 4, 1, 0);   // 16:00 UTC on 05-03
  const std::int64_t third = at_plus9(2024, 5, 4, 2, 0);    // 17:00 UTC on 05-03
  db.add("b.yaml", "s2", 0, 0, 500, third);
  InsertStudyLogRequest slowed{db.library_root() + "/a.yaml", "s1", 1, 2, 300, first};
  slowed.mistakes = {{0, "T", "t"}, {4, "q", "w"}, {9, " ", "."}};
  slowed.playback_rate = 0.7;
  slowed.phrase_pauses = true;
  ASSERT_TRUE(db.insert(slowed).has_value());
  db.add("b.yaml", "s1", 3, 0, 400, second);
  EXPECT_EQ(run(db, "fetch_review_records", every), Json::array({
                                                        review_row("a.yaml", "s1", 1, 2, 300, first, 3, 0.7, 1),
                                                        review_row("b.yaml", "s1", 3, 0, 400, second),
                                                        review_row("b.yaml", "s2", 0, 0, 500, third),
                                                    }));
  // The records after a kept id (1, the first written) up to a last one, oldest first.
  EXPECT_EQ(run(db, "fetch_review_records", {{"afterId", "1"}, {"lastId", "3"}}),
            Json::array({review_row("a.yaml", "s1", 1, 2, 300, first, 3, 0.7, 1),
                         review_row("b.yaml", "s1", 3, 0, 400, second)}));
  EXPECT_EQ(run(db, "fetch_review_records", {{"afterId", "1"}, {"lastId", "2"}}),
            Json::array({review_row("a.yaml", "s1", 1, 2, 300, first, 3, 0.7, 1)}));
  EXPECT_EQ(run(db, "fetch_review_records", {{"afterId", "3"}, {"lastId", "3"}}), Json::array());
  {
    TimeZone tokyo("JST-9");
    EXPECT_EQ(run(db, "fetch_study_day_counts"), Json::parse(R"([
        {"date":"2024-05-03","sentenceCount":1},{"date":"2024-05-04","sentenceCount":2}])"));
  }
  {
    TimeZone utc("UTC0");
    EXPECT_EQ(run(db, "fetch_study_day_counts"), Json::parse(R"([{"date":"2024-05-03","sentenceCount":3}])"));
  }
  // A part of every record, packed, holds the same records with their ids, a
  // text with commas and quotes and a rate that 15 digits do not give back
  // as they were written.
  InsertStudyLogRequest odd{db.library_root() + "/c, \"d\".yaml", "s,\"9\"", 0, 0, 100, third + 1};
  odd.playback_rate = 0.1 + 0.2;
  ASSERT_TRUE(db.insert(odd).has_value());
  Json expected = run(db, "fetch_review_records", {{"afterId", "0"}, {"lastId", "4"}});
  ASSERT_EQ(expected.size(), 4u);
  const std::int64_t log_order_ids[] = {2, 3, 1, 4};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    Json row = Json::object();
    row["id"] = log_order_ids[i];
    for (const auto& [column, value] : expected[i].items()) row[column] = value;
    expected[i] = row;
  }
  EXPECT_EQ(unpacked(run(db, "fetch_review_record_page",
                         {{"afterAt", "-9007199254740991"}, {"afterId", "0"}, {"lastId", "4"}, {"perRead", "10"}})),
            expected);
}

// Every record read a part at a time in log order (by time, then id), each
// part after the last record of the one before, up to a last id: a part may
// end between two records of the same time, and the ids need not follow the
// times.
TEST(ReviewQueries, ReadEveryRecordInLogOrderAPartAtATime) {
  StudyLogDatabase db;
  const std::int64_t day = at_plus9(2024, 5, 4, 12, 0);
  // Ids 1 to 5 in this order: log order 2, 4, 3, 5, 1.
  for (std::int64_t at : {day + 300, day + 100, day + 200, day + 100, day + 200}) {
    db.add("a.yaml", "s" + std::to_string(at - day), 0, 0, 500, at);
  }
  const auto ids_after = [&](std::int64_t after_at, int after_id, int last_id, int per_read) {
    std::vector<std::int64_t> ids;
    for (const Json& row : unpacked(run(db, "fetch_review_record_page",
                                        {{"afterAt", std::to_string(after_at)},
                                         {"afterId", std::to_string(after_id)},
                                         {"lastId", std::to_string(last_id)},
                                         {"perRead", std::to_string(per_read)}}))) {
      ids.push_back(row.at("id").get<std::int64_t>());
    }
    return ids;
  };
  const std::int64_t before_all = -9007199254740991;
  struct Case {
    std::int64_t after_at;
    int after_id, last_id, per_read;
    std::vector<std::int64_t> ids;
  };
  for (const Case& c : std::vector<Case>{
           {before_all, 0, 5, 10, {2, 4, 3, 5, 1}},
           {before_all, 0, 5, 2, {2, 4}},
           {day + 100, 2, 5, 2, {4, 3}},  // within the first time
           {day + 100, 4, 5, 2, {3, 5}},
           {day + 200, 5, 5, 2, {1}},
           {day + 300, 1, 5, 2, {}},
           {day + 100, 4, 4, 10, {3, 1}},  // not past the last id
           {before_all, 0, 0, 10, {}},
       }) {
    EXPECT_EQ(ids_after(c.after_at, c.after_id, c.last_id, c.per_read), c.ids)
        << c.after_at - day << " " << c.after_id << " " << c.last_id << " " << c.per_read;
  }
  // A row holds the id and what the schedule grades.
  const Json graded = review_row("a.yaml", "s100", 0, 0, 500, day + 100);
  Json expected = Json::object();
  expected["id"] = 2;
  for (const auto& [column, value] : graded.items()) expected[column] = value;
  EXPECT_EQ(
      unpacked(run(db, "fetch_review_record_page",
                   {{"afterAt", std::to_string(before_all)}, {"afterId", "0"}, {"lastId", "2"}, {"perRead", "1"}})),
      Json::array({expected}));
}

// The two parts of the signature by name; the sums, which SQLite's total() gives as reals, as the
// whole numbers they must be.
Json signature(StudyLogDatabase& db, std::int64_t kept_id) {
  Json parts = Json::object();
  for (Json row : run(db, "fetch_review_log_signature", {{"keptId", std::to_string(kept_id)}})) {
    std::string part = row["part"];
    row.erase("part");
    for (auto& [name, value] : row.items()) {
      if (!value.is_number_float()) continue;
      const double sum = value.get<double>();
      EXPECT_EQ(sum, std::floor(sum)) << name;
      value = static_cast<std::int64_t>(sum);
    }
    parts[part] = row;
  }
  return parts;
}

// The signature counts and sums the records up to the kept id and after it,
// each part with its last id; a record of the kept part changed or removed
// changes that part, a record added changes only the other.
TEST(ReviewQueries, SignTheLogUpToAKeptIdAndAfterIt) {
  StudyLogDatabase db;
  const Json empty = Json::parse(R"({"recordCount":0,"idSum":0,"secondSum":0,"millisecondSum":0,
      "placedTimeSum":0,"hintSum":0,"audioSum":0,"mistakeSum":0,"durationSum":0,"rateSum":0,"textSum":0,
      "lastId":null})");
  EXPECT_EQ(signature(db, 0)["kept"], empty);
  EXPECT_EQ(signature(db, 0)["after"], empty);

  db.add("a.yaml", "s1", 1, 2, 300, 4100);
  db.add("a.yaml", "s22", 0, 1, 500, 9007);
  db.add("b.yaml", "x", 3, 0, 700, 12345);
  // Per record: seconds and milliseconds of created_at, (id % 4096) * (created_at % 4096), the rate
  // in thousandths, and length(file_path) * 65536 + length(sentence_id) * 256 + the last character's code.
  const Json kept = Json::parse(R"({"recordCount":2,"idSum":3,"secondSum":13,"millisecondSum":107,
      "placedTimeSum":1634,"hintSum":1,"audioSum":3,"mistakeSum":0,"durationSum":800,"rateSum":2000,
      "textSum":787811,"lastId":2})");
  const Json after = Json::parse(R"({"recordCount":1,"idSum":3,"secondSum":12,"millisecondSum":345,
      "placedTimeSum":171,"hintSum":3,"audioSum":0,"mistakeSum":0,"durationSum":700,"rateSum":1000,
      "textSum":393592,"lastId":3})");
  EXPECT_EQ(signature(db, 2)["kept"], kept);
  EXPECT_EQ(signature(db, 2)["after"], after);

  db.add("b.yaml", "y", 0, 0, 100, 20000);
  EXPECT_EQ(signature(db, 2)["kept"], kept);
  EXPECT_EQ(signature(db, 2)["after"]["lastId"], 4);

  for (const std::string edit :
       {"update study_logs set created_at = 4101 where id = 1", "update study_logs set sentence_id = 's2' where id = 2",
        "update study_logs set playback_rate = 0.75 where id = 2",
        "update study_logs set mistake_count = 1 where id = 1", "delete from study_logs where id = 2"}) {
    StudyLogDatabase edited;
    edited.add("a.yaml", "s1", 1, 2, 300, 4100);
    edited.add("a.yaml", "s22", 0, 1, 500, 9007);
    edited.add("b.yaml", "x", 3, 0, 700, 12345);
    edited.rows(edit);
    EXPECT_NE(signature(edited, 2)["kept"], kept) << edit;
    EXPECT_EQ(signature(edited, 2)["after"], after) << edit;
  }
}

// The signature and the records after a kept id reach their rows through the
// primary key.
TEST(QueryPlans, ReachRecordsByIdThroughThePrimaryKey) {
  StudyLogDatabase db;
  for (const auto& [name, args] : std::vector<std::pair<std::string, std::map<std::string, std::string>>>{
           {"fetch_review_log_signature", {{"keptId", "4"}}},
           {"fetch_review_records", {{"afterId", "4"}, {"lastId", "9"}}},
       }) {
    std::string details;
    for (const Json& step : db.rows("explain query plan " + render_query(name, args))) {
      details += step["detail"].get<std::string>() + "\n";
    }
    EXPECT_NE(details.find("USING INTEGER PRIMARY KEY"), std::string::npos) << name << ":\n" << details;
    EXPECT_EQ(details.find("SCAN study_logs"), std::string::npos) << name << ":\n" << details;
    EXPECT_EQ(details.find("SCAN logs"), std::string::npos) << name << ":\n" << details;
  }
}

Json mistake_row(std::int64_t record, const std::string& file, const std::string& sentence, int position) {
  Json row = Json::object();
  row["study_log_id"] = record;
  row["file_path"] = file;
  row["sentence_id"] = sentence;
  row["position"] = position;
  return row;
}

// The weak words are counted from the mistake positions of the records made
// since the first local day of the range.
TEST(RecentMistakePositions, ListTheMistakesOfRecordsFromTheLocalDayOnward) {
  StudyLogDatabase db;
  auto add = [&db](const std::string& file, const std::string& sentence, std::int64_t created_at,
                   std::vector<db::StudyMistake> mistakes) {
    InsertStudyLogRequest req{db.library_root() + "/" + file, sentence, 0, 0, 1000, created_at};
    req.mistakes = std::move(mistakes);
    ASSERT_TRUE(db.insert(req).has_value());
  };
  const std::int64_t midnight = at_plus9(2024, 5, 3, 0, 0);  // 15:00 UTC on 05-02
  add("a.yaml", "s1", midnight - 1, {{1, "o", "x"}});        // record 1: the day before, at +09:00
  add("a.yaml", "s2", midnight, {{4, "b", "v"}, {0, "T", "t"}});
  add("b.yaml", "s1", midnight + 1, {});  // without mistakes
  add("b.yaml", "s1", at_plus9(2024, 5, 3, 10, 0), {{7, " ", "."}});
  {
    TimeZone tokyo("JST-9");
    EXPECT_EQ(run(db, "fetch_recent_mistake_positions", {{"fromDate", "2024-05-03"}}),
              Json::array({mistake_row(2, "a.yaml", "s2", 0), mistake_row(2, "a.yaml", "s2", 4),
                           mistake_row(4, "b.yaml", "s1", 7)}));
    EXPECT_EQ(run(db, "fetch_recent_mistake_positions", {{"fromDate", "2024-05-02"}}).size(), 4u);
    EXPECT_EQ(run(db, "fetch_recent_mistake_positions", {{"fromDate", "2024-05-04"}}), Json::array());
  }
  {
    // At UTC the 3rd begins nine hours later: only the last record is left.
    TimeZone utc("UTC0");
    EXPECT_EQ(run(db, "fetch_recent_mistake_positions", {{"fromDate", "2024-05-03"}}),
              Json::array({mistake_row(4, "b.yaml", "s1", 7)}));
  }
  EXPECT_EQ(run(db, "fetch_recent_mistake_positions", {{"fromDate", "someday"}}), Json::array());
}

// The per-library and per-range queries reach their rows through the indexes,
// never by reading the whole table.
TEST(QueryPlans, UseTheIndexesOutsideTheTotal) {
  StudyLogDatabase db;
  const std::map<std::string, std::map<std::string, std::string>> queries = {
      {"fetch_study_log_sentence_summaries", {{"filePath", "a.yaml"}}},
      {"fetch_study_log_file_summary", {{"filePath", "a.yaml"}}},
      {"fetch_study_log_file_summary_daily_stack",
       {{"fromDate", "2024-05-01"}, {"toDate", "2024-05-08"}, {"filePath", "a.yaml"}}},
      {"fetch_study_log_daily_summaries", {{"fromDate", "2024-05-01"}, {"toDate", "2024-05-08"}}},
      {"fetch_recent_mistake_positions", {{"fromDate", "2024-05-01"}}},
  };
  for (const auto& [name, args] : queries) {
    Json plan = db.rows("explain query plan " + render_query(name, args));
    ASSERT_TRUE(plan.is_array()) << name << ": " << plan;
    for (const Json& step : plan) {
      // The names the templates give study_logs.
      const std::string detail = step["detail"];
      for (std::string alias : {"study_logs", "s", "logs"}) {
        bool full_scan = detail == "SCAN " + alias || detail.starts_with("SCAN " + alias + " ");
        EXPECT_FALSE(full_scan && detail.find("USING") == std::string::npos) << name << ": " << detail;
      }
    }
  }
}

}  // namespace
}  // namespace quillora
