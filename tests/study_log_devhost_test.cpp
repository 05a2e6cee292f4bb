// The study log through the devhost: the real start-up opens the database,
// records go in and come back over the bridge, and the start stops on a file
// that is not a database.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/devhost_process.hpp"
#include "support/study_log_queries.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::config_dir_of;
using testing::DevhostProcess;
using testing::HttpReply;
using testing::kQuietFlags;
using testing::TempDir;

// Wraps the record under "req". The audio count and the duration are fixed here, so the rows
// expected further down can state 0 and 4200 outright.
Json insert_request(const std::string& file_path, const std::string& sentence_id, std::int64_t hints,
                    std::int64_t created_at) {
  return Json{{"req",
               {{"file_path", file_path},
                {"sentence_id", sentence_id},
                {"hint_count", hints},
                {"audio_count", 0},
                {"duration_ms", 4200},
                {"created_at", created_at}}}};
}

Json rows_request(const std::string& sql) { return Json{{"req", {{"sql", sql}}}}; }

TEST(StudyLogDevhost, RecordsGoInAndComeBackOverTheBridge) {
  TempDir home;
  // Inserts are accepted for files below this folder, and the stored path is relative to it: root
  // + "/Ann's.quillora.yaml" comes back as "Ann's.quillora.yaml".
  const std::string root = (home.path() / "quillora").string();
  const std::string db_path = (config_dir_of(home.path()) / "database.db").string();
  {
    auto host = DevhostProcess::start(kQuietFlags, home.path());
    // The search is for one unbroken run of text, so the wording, the line breaks and the order
    // must match the devhost's output exactly, odd grammar included.
    EXPECT_NE(host.stderr_text().find("database_url: sqlite://" + db_path +
                                      "\ndatabase didn't exists. creating ...\ndatabase was created\n"),
              std::string::npos)
        << host.stderr_text();

    // The apostrophe matters for the summary below, where the path becomes part of the SQL text
    // itself.
    HttpReply first = host.post("insert_study_log", insert_request(root + "/Ann's.quillora.yaml", "s1", 0, 1000));
    EXPECT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.json(), Json(nullptr));
    EXPECT_EQ(host.post("insert_study_log", insert_request(root + "/Ann's.quillora.yaml", "s2", 2, 2000)).status, 200);

    // A path outside the library is refused. The record must leave no trace, so the summary and
    // the later listing count only the first two.
    HttpReply outside = host.post("insert_study_log", insert_request("/elsewhere/a.quillora.yaml", "s1", 0, 3000));
    EXPECT_EQ(outside.status, 400);
    EXPECT_EQ(outside.json(),
              Json::parse(R"({"name":"Generic","message":"file_path must be the absolute path in library path"})"));

    // s1 was written with no hints and s2 with two; one sentence is expected as completed and the
    // other as still studied.
    HttpReply summary =
        host.post("fetch_rows_by_query", rows_request(testing_support::render_query(
                                             "fetch_study_log_file_summary", {{"filePath", "Ann's.quillora.yaml"}})));
    EXPECT_EQ(summary.status, 200);
    EXPECT_EQ(summary.json(), Json::parse(R"([{"completedSentenceCount":1,"studyingSentenceCount":1}])"));

    HttpReply bad = host.post("fetch_rows_by_query", rows_request("selec"));
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.json()["name"], "Generic");
    // Only the prefix is compared, which leaves the detail after it free to change.
    EXPECT_TRUE(bad.json()["message"].get<std::string>().starts_with("failed to fetch record: ")) << bad.body;
  }
  // A later run reads what the earlier one wrote, without creating anything.
  auto host = DevhostProcess::start(kQuietFlags, home.path());
  EXPECT_EQ(host.stderr_text().find("creating"), std::string::npos) << host.stderr_text();
  // The record returned dates from 1970, so this command cannot count its days back from the
  // present, unlike the summaries below.
  HttpReply logs = host.post("fetch_study_logs", Json{{"req", {{"days", 1}}}});
  EXPECT_EQ(logs.status, 200);
  EXPECT_EQ(logs.json(), Json::parse(R"({"study_logs":[{"id":2,"file_path":"Ann's.quillora.yaml","sentence_id":"s2",)"
                                     R"("hint_count":2,"audio_count":0,"duration_ms":4200,"created_at":2000}]})"));
  HttpReply recent = host.post("fetch_recent_study_log_summaries", Json{{"req", {{"days", 7}}}});
  EXPECT_EQ(recent.status, 200);
  EXPECT_EQ(recent.json(), Json::parse(R"({"summaries":[]})"));  // 1970 is not recent
}

TEST(StudyLogDevhost, WithoutAConfigDirectoryTheCommandsLackThePool) {
  TempDir home;
  auto host = DevhostProcess::start({"--speech", "fake", "--audio", "null", "--no-config-dir"}, home.path());
  const std::vector<std::pair<std::string, Json>> calls = {
      {"insert_study_log", insert_request("/a/b.yaml", "s", 0, 1)},
      {"fetch_rows_by_query", rows_request("select 1")},
      {"fetch_study_logs", Json{{"req", {{"days", 1}}}}},
      {"fetch_recent_study_log_summaries", Json{{"req", {{"days", 1}}}}},
  };
  // The whole text is compared, with the command's name in it, so a 400 for some other reason does
  // not pass. The reply is a bare JSON string here, not an object with name and message.
  for (const auto& [command, args] : calls) {
    HttpReply reply = host.post(command, args);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.json(), Json("state not managed for field `pool` on command `" + command +
                                 "`. You must call `.manage()` before using this command"));
  }
}

TEST(StudyLogDevhost, AFileThatIsNotADatabaseStopsTheStart) {
  TempDir home;
  // An ofstream creates no folders. Without this step the file would silently not be written and
  // the start would find no database to refuse.
  std::filesystem::create_directories(config_dir_of(home.path()));
  // The temporary stream closes at the end of this statement, so all 2048 bytes are in the file
  // before the devhost is launched.
  std::ofstream(config_dir_of(home.path()) / "database.db") << std::string(2048, 'x');
  auto host = DevhostProcess::launch(kQuietFlags, home.path());
  auto status = host.wait_for_exit();
  // This must be an ASSERT: reading the status of a process that has not ended would dereference
  // an empty optional.
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 101);
  EXPECT_NE(host.stderr_text().find("failed to start database: Database(SqliteError { code: 26, message: \"file is "
                                    "not a database\" })\n"),
            std::string::npos)
      << host.stderr_text();
  EXPECT_EQ(host.stdout_text(), "");
}

}  // namespace
}  // namespace quillora
