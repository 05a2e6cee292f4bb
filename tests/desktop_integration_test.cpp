// search_in_dictionary and reveal_library_directory against a recording
// xdg-open stand-in.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "commands/config.hpp"
#include "domain/settings/config.hpp"
#include "domain/study_log/pool.hpp"
#include "services/xdg_opener.hpp"
#include "support/desktop_app.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::call;
using testing::eventually;
using testing::FakeAppHandle;
using testing::TempDir;

// A path that cannot be opened gives an empty string, not an error; zombie_children counts on that
// for /proc entries that have no stat file. Binary mode and the whole-buffer copy keep the NUL
// bytes that recorded_arguments splits on.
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
    // The program name stands in parentheses and may itself hold spaces or a ')', so only the last
    // ')' ends it. From "7 (a) b) Z 45 0", the text two places past that bracket is "Z 45 0",
    // which reads as state 'Z' and parent 45. Entries that are not processes have no ')' and are
    // skipped.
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

// The application handle with an xdg-open stand-in that records its
// arguments (NUL-separated) and, when told to, fails with an error text. Its
// reveal waits briefly, so that a stand-in that stays running ends the wait soon.
class DesktopCommands : public ::testing::Test {
 protected:
  static constexpr std::chrono::milliseconds kRevealWait{300};

  DesktopCommands() : app(config_dir.path()) {
    std::filesystem::create_directories(bin);
    write_stub(recording_script(""));
    app.registry().manage<Opener>(make_xdg_opener(opener.string(), kRevealWait));
    app.registry().manage(std::make_shared<CommandEnvConfig>(std::make_unique<ConfigImpl>()));
  }

  // Records the arguments, then runs `then`.
  std::string recording_script(const std::string& then) const {
    // The arguments gather in a ".part" file that mv then renames, so the record appears complete
    // or not at all, which lets recorded_arguments wait for mere existence. The move comes before
    // `then`, so a script that goes on to fail or to sleep has still left its record. The doubled
    // backslash reaches the shell as \0, which printf turns into a NUL.
    return "#!/bin/sh\n"
           "for a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" +
           record.string() + ".part'\nmv '" + record.string() + ".part' '" + record.string() + "'\n" + then;
  }

  void write_stub(const std::string& script) {
    std::filesystem::path staged = bin / "staged";
    std::ofstream(staged) << script;
    std::filesystem::permissions(staged, std::filesystem::perms::owner_all);
    std::filesystem::rename(staged, opener);  // never a half-written script
  }

  // The arguments of the one xdg-open run, once it has finished recording.
  std::vector<std::string> recorded_arguments() {
    // The placeholder makes a run that never happened show up as a readable mismatch in the
    // caller's comparison.
    if (!eventually([&] { return std::filesystem::exists(record); })) return {"(xdg-open never ran)"};
    std::vector<std::string> arguments;
    std::string all = read_text(record);
    // Each argument ends with a NUL, so the loop stops when start reaches the size. For "a\0b\0",
    // four bytes, it takes 0 to 1 as "a", goes on at 2, takes 2 to 3 as "b" and stops at 4. An
    // empty argument is kept as an empty string.
    for (std::size_t start = 0; start < all.size();) {
      std::size_t end = all.find('\0', start);
      arguments.push_back(all.substr(start, end - start));
      start = end + 1;
    }
    return arguments;
  }

  // Saving goes through the real command, so the reveal tests read a file in the form the
  // application writes. A failed assertion here leaves only this helper; the calling test is
  // marked as failed but runs on.
  void save_library_directory(const std::filesystem::path& directory) {
    Outcome saved = call(app, "save_config",
                         {{"req", {{"config", {{"library_root_path", directory.string()}, {"voice_id", nullptr}}}}}});
    ASSERT_TRUE(saved) << saved.error().dump();
  }

  // The order of these members matters: bin, opener and record are built from scratch, and the
  // application comes last, so it is destroyed before the directories it works in.
  TempDir config_dir;
  TempDir scratch;
  std::filesystem::path bin = scratch.path() / "bin";
  std::filesystem::path opener = bin / "xdg-open";
  std::filesystem::path record = scratch.path() / "xdg-open.args";
  FakeAppHandle app;
};

TEST_F(DesktopCommands, DictionaryGetsTheTextUnchangedAsOneArgument) {
  // Each text would change if it were split at spaces, taken as an option or passed through a
  // shell. The old record has to go first, or recorded_arguments would find the previous round's
  // file and return at once.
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
  // With the program gone, starting it fails with error code 2, and the command must report that
  // failure instead of answering null.
  std::filesystem::remove(opener);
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
  // Two saves with different directories tell a reveal that reads the current file from one that
  // keeps an earlier value. Both directories exist, since a missing one is refused, and the space
  // in their names shows that the path arrives as a single argument.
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
  // The script writes its complaint to standard error and ends with status 4. The expected message
  // joins both, without the newline that echo adds.
  write_stub(recording_script("echo 'no method available for opening it' >&2\nexit 4\n"));
  Outcome outcome = call(app, "reveal_library_directory", {{"req", Json::object()}});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error()["message"],
            "failed to reveal library directory: Io(Custom { kind: Other, error: \"xdg-open failed with exit "
            "status: 4: no method available for opening it\" })");
}

TEST_F(DesktopCommands, RevealWaitsForTheToolButNotForWhatItLeftRunning) {
  // Like a file manager started by xdg-open that keeps the inherited standard error open.
  write_stub(recording_script("sleep 30 &\n"));
  save_library_directory(scratch.path());
  auto start = std::chrono::steady_clock::now();
  Outcome outcome = call(app, "reveal_library_directory", {{"req", Json::object()}});
  ASSERT_TRUE(outcome) << outcome.error().dump();
  // The background sleep holds standard error open for 30 seconds. Reading that stream to its end
  // would take as long, so a bound of 20 seconds tells the two behaviours apart and still leaves
  // room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(DesktopCommands, RevealAnswersWhileTheToolStaysInTheForegroundAndReapsItLater) {
  // xdg-open's generic mode runs the file manager in the foreground.
  std::filesystem::path pid_file = scratch.path() / "opener.pid";
  // The shell writes its own process id and then exec replaces it with sleep under the same id, so
  // the signal sent later ends the tool itself and not just a parent shell.
  write_stub(recording_script("echo $$ > '" + pid_file.string() + "'\nexec sleep 600\n"));
  save_library_directory(scratch.path());
  auto answer = std::make_shared<std::promise<Outcome>>();
  auto answered = answer->get_future();
  // The thread is detached, and the promise shared with it, so that a reveal that hangs cannot
  // block the test at a join; the timed wait below then decides.
  std::thread([this, answer] {
    answer->set_value(call(app, "reveal_library_directory", {{"req", Json::object()}}));
  }).detach();
  // The result is noted before the tool is killed, because the kill would also free a reveal that
  // wrongly waits for it. It is asserted only after the kill, so a failure does not leave the tool
  // sleeping for 600 seconds.
  bool ready = answered.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // The redirection creates the file before echo fills it, so existence alone is not enough to
  // read a number from it.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(pid_file) && !read_text(pid_file).empty(); }));
  ::kill(std::stoi(read_text(pid_file)), SIGTERM);
  ASSERT_TRUE(ready) << "the reveal waited for the tool to end";
  Outcome outcome = answered.get();
  ASSERT_TRUE(outcome) << outcome.error().dump();
  EXPECT_EQ(*outcome, Json::object());
  EXPECT_TRUE(eventually([] { return zombie_children() == 0; })) << "the tool was reaped once it ended";
}

TEST_F(DesktopCommands, RevealWithoutAConfigurationDirectoryIsAShellError) {
  // This handle has no configuration directory, while an opener is registered as usual. The error
  // must therefore come from looking up the settings, and it carries the name "Shell" instead of
  // "Generic".
  FakeAppHandle homeless(std::nullopt);
  homeless.registry().manage<Opener>(make_xdg_opener(opener.string()));
  Outcome outcome = call(homeless, "reveal_library_directory", {{"req", Json::object()}});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error()["name"], "Shell");
}

// An opener whose reveal never returns until released, as a file manager
// that stays in the foreground behind an opener that waits for it.
class StuckOpener final : public Opener {
 public:
  Result<> open(const std::string&) override { return {}; }
  Result<> reveal(const std::filesystem::path&) override {
    std::unique_lock lock(mutex_);
    // Waiting gives up the mutex, so several reveals can block here together and release can still
    // take it. The predicate covers early wake-ups and a reveal that arrives after the release,
    // which returns at once because the flag stays set.
    released_.wait(lock, [&] { return released; });
    return {};
  }
  void release() {
    std::lock_guard lock(mutex_);
    released = true;
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool released = false;
};

TEST(StuckReveals, LeaveTheStudyLogCommandsTheirWorkers) {
  TempDir config_dir;
  FakeAppHandle app(config_dir.path());
  auto opener = std::make_shared<StuckOpener>();
  app.registry().manage<Opener>(opener);
  ::testing::internal::CaptureStderr();
  auto pool = start_database(app.runtime(), "sqlite://" + (config_dir / "database.db").string());
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(pool) << pool.error().debug();
  app.registry().manage(std::make_shared<CommandEnvPool>(*pool));
  // The managed settings name /lib, which is the start of the file_path inserted below. The
  // settings file written next names a directory that exists, for the reveals.
  app.registry().manage(std::make_shared<CommandEnvConfig>(std::make_unique<ConfigImpl>("/lib", std::nullopt)));
  // The directory the reveals show must exist, or they fail before the opener.
  ASSERT_TRUE(ConfigImpl(config_dir.path().string(), std::nullopt).write_to_file(settings_file_in(config_dir.path())));

  // More reveals than the runtime has workers, each stuck in the opener.
  const Dispatcher dispatcher = make_application_dispatcher();
  std::vector<std::future<Outcome>> reveals;
  for (int i = 0; i < 3; ++i) {
    auto answer = std::make_shared<std::promise<Outcome>>();
    reveals.push_back(answer->get_future());
    // The invocation carries a plain pointer to app, so app has to outlive every reveal; the loop
    // at the end waits for them.
    dispatcher.dispatch(Invocation{"reveal_library_directory", {{"req", Json::object()}}, &app, nullptr},
                        [answer](Outcome outcome) { answer->set_value(std::move(outcome)); });
  }
  auto insert = std::async(std::launch::async, [&] {
    return call(app, "insert_study_log",
                {{"req",
                  {{"file_path", "/lib/a.quillora.yaml"},
                   {"sentence_id", "s1"},
                   {"hint_count", 0},
                   {"audio_count", 1},
                   {"duration_ms", 2},
                   {"created_at", 3}}}});
  });
  const bool answered = insert.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // The release has to precede the assertion. If the insert were stuck behind the reveals, leaving
  // the test would block in the destructor of the std::async future, which waits for its task.
  opener->release();
  ASSERT_TRUE(answered) << "insert_study_log waited for a worker that a reveal held";
  Outcome outcome = insert.get();
  EXPECT_TRUE(outcome) << outcome.error().dump();
  for (auto& reveal : reveals) reveal.wait();
}

}  // namespace
}  // namespace quillora
