// A process writing study records is killed with SIGKILL in the middle of its
// stream; the database must stay sound and keep every record whose insert had
// returned. The writer is this test binary started again on a hidden test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "commands/study_log.hpp"
#include "domain/study_log/fetch_rows_by_query.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

constexpr int kAckFd = 3;  // where the writer reports each returned insert

// Inserts records until killed, writing "<created_at>\n" after each insert returned.
TEST(StudyLogCrash, DISABLED_Writer) {
  const char* dir = std::getenv("QUILLORA_CRASH_WRITER_DIR");
  const char* first = std::getenv("QUILLORA_CRASH_WRITER_FIRST");
  if (!dir || !first) GTEST_SKIP() << "started only by the crash test";
  Runtime runtime(2);
  auto pool = start_database(runtime, std::string("sqlite://") + dir + "/database.db");
  ASSERT_TRUE(pool.has_value()) << pool.error().debug();
  CommandEnvPool shared_pool(*pool);
  CommandEnvConfig config(std::make_unique<ConfigImpl>("/lib", std::nullopt));
  for (std::int64_t created_at = std::atoll(first);; ++created_at) {
    InsertStudyLogRequest req{
        "/lib/a's library.quillora.yaml", "sentence " + std::to_string(created_at % 97), 1, 2, 3000, created_at};
    auto done = study_log::insert(runtime, shared_pool, config, req);
    ASSERT_TRUE(done.has_value()) << done.error().message();
    std::string line = std::to_string(created_at) + "\n";
    ASSERT_EQ(write(kAckFd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }
}

// Starts the writer, lets it report `count` inserts, kills it, and returns what it reported.
std::set<std::int64_t> run_writer_and_kill(const std::string& dir, std::int64_t first, int count) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // The read end may sit on the report descriptor itself: close it first.
    close(fds[0]);
    if (fds[1] != kAckFd) {
      dup2(fds[1], kAckFd);
      close(fds[1]);
    }
    setenv("QUILLORA_CRASH_WRITER_DIR", dir.c_str(), 1);
    setenv("QUILLORA_CRASH_WRITER_FIRST", std::to_string(first).c_str(), 1);
    execl("/proc/self/exe", "quillora_tests", "--gtest_filter=StudyLogCrash.DISABLED_Writer",
          "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::set<std::int64_t> acknowledged;
  std::string pending;
  char buffer[4096];
  bool killed = false;
  for (;;) {
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      acknowledged.insert(std::stoll(pending.substr(0, end)));
      pending.erase(0, end + 1);
    }
    if (!killed && static_cast<int>(acknowledged.size()) >= count) {
      kill(pid, SIGKILL);
      killed = true;  // keep reading what was reported before the kill
    }
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended on its own: " << status;
  return acknowledged;
}

TEST(StudyLogCrash, KilledWriterLosesNoReturnedRecord) {
  testing::TempDir dir;
  std::mt19937 random(std::random_device{}());
  std::set<std::int64_t> acknowledged;
  for (int round = 0; round < 5; ++round) {
    auto reported = run_writer_and_kill(dir.path().string(), round * 1'000'000, 20 + random() % 400);
    acknowledged.insert(reported.begin(), reported.end());

    // Restart as the application would, then check the file and its rows.
    Runtime runtime(1);
    ::testing::internal::CaptureStderr();
    auto pool = start_database(runtime, "sqlite://" + (dir / "database.db").string());
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(pool.has_value()) << pool.error().debug();
    auto connection = (*pool)->acquire();
    ASSERT_TRUE(connection.has_value());
    auto check = db::fetch_rows(**connection, "pragma integrity_check");
    ASSERT_TRUE(check.has_value());
    EXPECT_EQ(*check, Json::parse(R"([{"integrity_check":"ok"}])"));

    auto rows = db::fetch_rows(**connection, "select created_at, file_path from study_logs order by id");
    ASSERT_TRUE(rows.has_value());
    std::set<std::int64_t> stored;
    for (const auto& row : *rows) {
      stored.insert(row.at("created_at").get<std::int64_t>());
      EXPECT_EQ(row.at("file_path"), "a's library.quillora.yaml");
    }
    EXPECT_EQ(stored.size(), rows->size()) << "a record was stored twice";
    for (std::int64_t t : acknowledged) EXPECT_TRUE(stored.contains(t)) << "lost the returned record " << t;
    // At most the one insert in flight at the kill is stored without having been reported.
    EXPECT_LE(stored.size(), acknowledged.size() + round + 1);
  }
}

}  // namespace
}  // namespace quillora
