// Starting outside programs: how their end is reported.
#include <gtest/gtest.h>

#include <csignal>

#include "base/process.hpp"

namespace quillora {
namespace {

// While it lives, ended children are reaped by the system, so waiting for
// one fails (ECHILD) instead of telling how it ended.
class ChildrenReapedBySystem {
 public:
  ChildrenReapedBySystem() : old_(std::signal(SIGCHLD, SIG_IGN)) {}
  ~ChildrenReapedBySystem() { std::signal(SIGCHLD, old_); }

 private:
  void (*old_)(int);
};

TEST(RunCapturingErrors, AWaitThatFailsIsAnErrorNotASuccess) {
  ChildrenReapedBySystem reaped;
  auto finished = run_capturing_errors("sh", {"-c", "exit 3"}, std::chrono::seconds(30));
  ASSERT_FALSE(finished) << "reported as " << (*finished ? (*finished)->describe_status() : "still running");
  EXPECT_EQ(finished.error().debug(), R"(Io(Os { code: 10, kind: Uncategorized, message: "No child processes" }))");
}

}  // namespace
}  // namespace quillora
