// The study log's files in the devhost: the day's backup made after start in
// the per-user data folder, a failed one reported on standard error and in
// the diagnosis while the devhost goes on, the file dialogs' stand-ins, and
// the commands' path checks over the bridge.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/files.hpp"
#include "domain/study_log/study_log_backups.hpp"
#include "support/devhost_process.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using namespace std::chrono_literals;
using testing::DevhostProcess;
using testing::HttpReply;
using testing::kQuietFlags;
using testing::TempDir;

// Where the application is expected to keep its copies for a given home. The failure test below
// also uses it to put an obstacle in that very place.
std::filesystem::path backups_of(const std::filesystem::path& home) {
  return home / ".local" / "share" / "com.quillora.app" / "backups";
}

// Polls list_backups until it lists something (the day's copy comes a little after start).
Json wait_for_backups(const DevhostProcess& host) {
  // Asks about every 100 ms for at most 20 seconds. On a timeout the function returns an empty
  // array, so the caller's size check fails with a message and the test does not hang. The steady
  // clock keeps a change of the system time from moving the deadline.
  for (auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;) {
    HttpReply listed = host.post("list_backups", Json{{"req", Json::object()}});
    // The status is checked first, so the body of an error reply is never read as a listing.
    if (listed.status == 200 && !listed.json()["backups"].empty()) return listed.json()["backups"];
    std::this_thread::sleep_for(100ms);
  }
  return Json::array();
}

TEST(DevhostBackups, MakesTheDaysCopyAfterStartAndListsIt) {
  TempDir home;
  auto host = DevhostProcess::start(kQuietFlags, home.path());
  Json backups = wait_for_backups(host);
  ASSERT_EQ(backups.size(), 1u) << host.stderr_text();
  const std::string name = "study-log-" + local_date(std::chrono::system_clock::now()) + ".db";
  EXPECT_EQ(backups[0]["path"], (backups_of(home.path()) / name).string());
  // The log is still empty in a new home, and a copy is expected all the same: having no records
  // is no reason to skip the day.
  EXPECT_EQ(backups[0]["record_count"], 0);
  EXPECT_GT(backups[0]["size_bytes"].get<std::int64_t>(), 0);
  EXPECT_TRUE(backups[0]["created_at"].is_number_integer());

  // Asked only once the copy is listed, so the empty message list describes a backup that has
  // already run.
  HttpReply diagnosis = host.post("diagnose", Json{{"req", Json::object()}});
  EXPECT_EQ(diagnosis.json()["error_messages"], Json::array());
}

TEST(DevhostBackups, AFailedBackupIsOneLineAndANoticeAndTheDevhostGoesOn) {
  TempDir home;
  std::filesystem::create_directories(backups_of(home.path()).parent_path());
  // A plain file stands where the folder belongs, so the folder cannot be created. This does not
  // depend on permissions and therefore also fails for root.
  ASSERT_TRUE(write_whole_file(backups_of(home.path()), "not a folder").has_value());
  auto host = DevhostProcess::start(kQuietFlags, home.path());
  // The backup runs some time after start. Waiting for its line on standard error keeps the
  // diagnosis below from being asked before there is a failure to report.
  ASSERT_TRUE(host.wait_for_stderr("failed to back up the study log into ", 20s)) << host.stderr_text();

  HttpReply diagnosis = host.post("diagnose", Json{{"req", Json::object()}});
  ASSERT_EQ(diagnosis.status, 200);
  Json messages = diagnosis.json()["error_messages"];
  ASSERT_EQ(messages.size(), 1u) << messages;
  // The message must name the folder in quotes; the cause that follows the colon is left open.
  EXPECT_TRUE(messages[0].get<std::string>().starts_with("failed to back up the study log into \"" +
                                                         backups_of(home.path()).string() + "\": "))
      << messages[0];
  // Records are still written and read.
  HttpReply rows = host.post("fetch_rows_by_query", Json{{"req", {{"sql", "select count(*) as n from study_logs"}}}});
  // count(*) gives one row even for an empty table, so this answer shows that the query really
  // ran.
  EXPECT_EQ(rows.json(), Json::parse(R"([{"n":0}])"));
}

TEST(DevhostFileDialogs, AnswerThePathsGivenOnTheCommandLine) {
  TempDir home;
  // A copy, so that the flags added below do not reach the other tests.
  auto flags = kQuietFlags;
  // Flags and their values alternate in one list. --pick-file is given twice, and its two values
  // form a queue that the cases below use up.
  for (const char* flag : {"--pick-folder", "/srv/books", "--pick-file", "/in/other.quillora-backup", "--pick-save",
                           "/out/日本語.csv", "--pick-file", "/in/talk.en.srt"}) {
    flags.emplace_back(flag);
  }
  auto host = DevhostProcess::start(flags, home.path());
  struct Case {
    const char* function;
    Json options;
    Json answer;
  };
  // The order of the cases matters because they share one devhost and its queue. The third case
  // takes other.quillora-backup, the fifth takes talk.en.srt, and the sixth finds nothing newer
  // and gets talk.en.srt again. The second case names no kind at all and is answered with the
  // folder.
  const std::vector<Case> cases = {
      {"plugin:dialog|open", {{"directory", true}}, "/srv/books"},
      {"plugin:dialog|open", Json::object(), "/srv/books"},
      {"plugin:dialog|open", {{"directory", false}, {"multiple", false}}, "/in/other.quillora-backup"},
      {"plugin:dialog|save", {{"defaultPath", "study-log.csv"}}, "/out/日本語.csv"},
      // The open dialog's answers come in turn, the last again once all were given.
      {"plugin:dialog|open", {{"directory", false}}, "/in/talk.en.srt"},
      {"plugin:dialog|open", {{"directory", false}}, "/in/talk.en.srt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.dump());
    HttpReply reply = host.post(c.function, Json{{"options", c.options}});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json(), c.answer);
  }

  // The first devhost is still running, so the second one gets a home of its own and the two share
  // no database.
  TempDir other_home;
  auto silent = DevhostProcess::start(kQuietFlags, other_home.path());
  // With no path given on the command line the dialogs answer null, which is also what a page gets
  // when the user cancels a dialog.
  EXPECT_EQ(silent.post("plugin:dialog|save", Json{{"options", Json::object()}}).json(), nullptr);
  EXPECT_EQ(silent.post("plugin:dialog|open", Json{{"options", {{"directory", false}}}}).json(), nullptr);
}

TEST(DevhostStudyLogFiles, ChecksThePathsThePageSends) {
  TempDir home;
  auto host = DevhostProcess::start(kQuietFlags, home.path());
  const auto config_dir = testing::config_dir_of(home.path());
  struct Case {
    const char* command;
    Json req;
    std::string message;
  };
  // A braced list of pairs that start with a string becomes a JSON object, so each request here
  // reads as its fields.
  const std::vector<Case> cases = {
      {"restore_backup",
       {{"path", (config_dir / "database.db").string()}},
       "failed to restore the backup: only a backup in the backups folder can be restored"},
      {"export_study_log",
       {{"path", (config_dir / "database.db").string()}, {"format", "backup"}},
       "failed to export the study log: the target is the application's own database.db"},
      {"export_study_log",
       {{"path", (config_dir / "config.json").string()}, {"format", "csv"}},
       "failed to export the study log: the target is the application's own config.json"},
      {"import_study_log",
       {{"path", (config_dir / "nothing-here.db").string()}},
       "failed to import the study log: the file does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.req.dump());
    HttpReply reply = host.post(c.command, Json{{"req", c.req}});
    EXPECT_EQ(reply.status, 400);
    // The extra parentheses are needed: the preprocessor would otherwise split the braces at their
    // commas into further macro arguments.
    EXPECT_EQ(reply.json(), (Json{{"name", "Generic"}, {"message", c.message}}));
  }
  // The refused CSV export must not have created the file. No config.json was there to compare
  // with, so the refusal has to work from the target's path alone.
  EXPECT_FALSE(std::filesystem::exists(config_dir / "config.json"));
  // An unknown format is turned down while the arguments are read, so the message is about `req`
  // and lacks the "failed to export" prefix of the cases above.
  HttpReply bad_format = host.post("export_study_log", Json{{"req", {{"path", "/tmp/x.zip"}, {"format", "zip"}}}});
  EXPECT_EQ(bad_format.status, 400);
  EXPECT_NE(bad_format.body.find("invalid args `req` for command `export_study_log`"), std::string::npos);
}

}  // namespace
}  // namespace quillora
