// search_in_dictionary and reveal_library_directory against a recording
// xdg-open placed first on PATH.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "commands/config.hpp"
#include "model/config.hpp"
#include "support/desktop_app.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::call;
using testing::eventually;
using testing::FakeAppHandle;
using testing::TempDir;

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Children of this process that have ended but were not reaped.
int zombie_children() {
  int zombies = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  while (dirent* entry = readdir(proc)) {
    std::string stat = read_text(std::filesystem::path("/proc") / entry->d_name / "stat");
    auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    std::istringstream(stat.substr(close + 2)) >> state >> parent;
    if (parent == getpid() && state == 'Z') ++zombies;
  }
  closedir(proc);
  return zombies;
}

class DesktopCommands : public ::testing::Test {
 protected:
  DesktopCommands() : app(config_dir.path()) {
    std::filesystem::create_directories(bin);
    write_stub(
        "#!/bin/sh\n"
        "for a in \"$@\"; do printf '%s\\0' \"$a\"; done >> \"$XDG_OPEN_RECORD.part\"\n"
        "mv \"$XDG_OPEN_RECORD.part\" \"$XDG_OPEN_RECORD\"\n"
        "if [ -n \"$XDG_OPEN_FAIL\" ]; then echo \"$XDG_OPEN_FAIL\" >&2; exit 4; fi\n");
    const char* path = std::getenv("PATH");
    old_path = path ? path : "";
    setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
    setenv("XDG_OPEN_RECORD", record.c_str(), 1);
    unsetenv("XDG_OPEN_FAIL");
    app.registry().manage(std::make_shared<CommandEnvConfig>(std::make_unique<ConfigImpl>()));
  }
  ~DesktopCommands() override {
    setenv("PATH", old_path.c_str(), 1);
    unsetenv("XDG_OPEN_RECORD");
    unsetenv("XDG_OPEN_FAIL");
  }

  void write_stub(const std::string& script) {
    std::ofstream(bin / "xdg-open") << script;
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  }

  // The arguments of the one xdg-open run, once it has finished recording.
  std::vector<std::string> recorded_arguments() {
    if (!eventually([&] { return std::filesystem::exists(record); })) return {"(xdg-open never ran)"};
    std::vector<std::string> arguments;
    std::string all = read_text(record);
    for (std::size_t start = 0; start < all.size();) {
      std::size_t end = all.find('\0', start);
      arguments.push_back(all.substr(start, end - start));
      start = end + 1;
    }
    return arguments;
  }

  void save_library_directory(const std::filesystem::path& directory) {
    Outcome saved = call(app, "save_config",
                         {{"req", {{"config", {{"library_root_path", directory.string()}, {"voice_id", nullptr}}}}}});
    ASSERT_TRUE(saved) << saved.error().dump();
  }

  TempDir config_dir;
  TempDir scratch;
  std::filesystem::path bin = scratch.path() / "bin";
  std::filesystem::path record = scratch.path() / "xdg-open.args";
  std::string old_path;
  FakeAppHandle app;
};

TEST_F(DesktopCommands, DictionaryGetsTheTextUnchangedAsOneArgument) {
  for (std::string text : {"apple", "two words", "--help", "it's \"quoted\" & $(not run)", "日本語"}) {
    std::filesystem::remove(record);
    Outcome outcome = call(app, "search_in_dictionary", {{"req", {{"text", text}}}});
    ASSERT_TRUE(outcome) << outcome.error().dump();
    EXPECT_TRUE(outcome->is_null());
    EXPECT_EQ(recorded_arguments(), std::vector<std::string>{"dict://" + text});
  }
  EXPECT_TRUE(eventually([] { return zombie_children() == 0; })) << "every xdg-open was reaped";
}

TEST_F(DesktopCommands, DictionaryFailsWhenXdgOpenCannotStart) {
  setenv("PATH", (scratch.path() / "empty").c_str(), 1);
  Outcome outcome = call(app, "search_in_dictionary", {{"req", {{"text", "apple"}}}});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error()["name"], "Generic");
  EXPECT_EQ(outcome.error()["message"],
            R"(failed to open dictionary: Os { code: 2, kind: NotFound, message: "No such file or directory" })");
}

TEST_F(DesktopCommands, RevealOpensTheDirectorySavedLastBecauseItReadsTheFile) {
  std::filesystem::path first = scratch.path() / "first library";
  std::filesystem::path second = scratch.path() / "second library";
  std::filesystem::create_directories(first);
  std::filesystem::create_directories(second);
  save_library_directory(first);
  save_library_directory(second);
  Outcome outcome = call(app, "reveal_library_directory", {{"req", Json::object()}});
  ASSERT_TRUE(outcome) << outcome.error().dump();
  EXPECT_EQ(*outcome, Json::object());
  EXPECT_EQ(recorded_arguments(), std::vector<std::string>{second.string()});
}

TEST_F(DesktopCommands, RevealFailsForADeletedDirectoryWithoutRunningTheTool) {
  std::filesystem::path gone = scratch.path() / "deleted";
  std::filesystem::create_directories(gone);
  save_library_directory(gone);
  std::filesystem::remove(gone);
  Outcome outcome = call(app, "reveal_library_directory", {{"req", Json::object()}});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error()["name"], "Generic");
  std::string message = outcome.error()["message"];
  EXPECT_TRUE(message.starts_with("failed to reveal library directory: Io(Custom { kind: NotFound")) << message;
  EXPECT_NE(message.find(gone.string()), std::string::npos) << message;
  EXPECT_FALSE(std::filesystem::exists(record));
}

TEST_F(DesktopCommands, RevealFailsWithTheToolsErrorText) {
  save_library_directory(scratch.path());
  setenv("XDG_OPEN_FAIL", "no method available for opening it", 1);
  Outcome outcome = call(app, "reveal_library_directory", {{"req", Json::object()}});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error()["message"],
            "failed to reveal library directory: Io(Custom { kind: Other, error: \"xdg-open failed with exit "
            "status: 4: no method available for opening it\" })");
}

TEST_F(DesktopCommands, RevealWaitsForTheToolButNotForWhatItLeftRunning) {
  // Like a file manager started by xdg-open that keeps the inherited standard error open.
  write_stub("#!/bin/sh\nsleep 30 &\nprintf '%s\\0' \"$@\" > \"$XDG_OPEN_RECORD\"\n");
  save_library_directory(scratch.path());
  auto start = std::chrono::steady_clock::now();
  Outcome outcome = call(app, "reveal_library_directory", {{"req", Json::object()}});
  ASSERT_TRUE(outcome) << outcome.error().dump();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(DesktopCommands, RevealWithoutAConfigurationDirectoryIsAShellError) {
  FakeAppHandle homeless(std::nullopt);
  Outcome outcome = call(homeless, "reveal_library_directory", {{"req", Json::object()}});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error()["name"], "Shell");
}

}  // namespace
}  // namespace quillora
