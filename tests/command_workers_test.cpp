// Where the application's commands run: the window's thread only for what is
// instant or touches the window, a worker per resource for the rest. A call
// held up on one resource (a speech service that never answers) must hold up
// no call to another, and calls to one resource keep the page's order.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "commands/dispatcher.hpp"
#include "domain/settings/config.hpp"
#include "domain/speech/synthesiser.hpp"
#include "domain/study_log/pool.hpp"
#include "support/fake_app_handle.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::FakeAppHandle;
using testing::TempDir;

// Every command of the table with where it runs. A command added to the table
// must be added here too, with a place: nothing runs on the window's thread
// by accident.
const std::map<std::string, RunsOn> kWhereCommandsRun = {
    {"load_config", RunsOn::Settings},
    {"save_config", RunsOn::Settings},
    {"load_preferences", RunsOn::Settings},
    {"save_preferences", RunsOn::Settings},
    {"load_library_files", RunsOn::Libraries},
    {"return_error", RunsOn::Libraries},
    {"insert_study_log", RunsOn::Database},
    {"fetch_rows_by_query", RunsOn::Database},
    {"fetch_study_logs", RunsOn::Database},
    {"fetch_recent_study_log_summaries", RunsOn::Database},
    {"restore_backup", RunsOn::Database},
    {"export_study_log", RunsOn::Database},
    {"import_study_log", RunsOn::Database},
    {"list_backups", RunsOn::AnyWorker},
    {"play", RunsOn::Audio},
    {"speak", RunsOn::Speech},
    {"greet_in_english", RunsOn::Speech},
    {"diagnose", RunsOn::AnyWorker},
    {"list_voices", RunsOn::AnyWorker},
    {"search_in_dictionary", RunsOn::Opener},
    {"reveal_library_directory", RunsOn::Opener},
    {"greet", RunsOn::Window},
    {"toggle_devtools", RunsOn::Window},
    {"show_context_menu", RunsOn::Window},
    {"split_text_into_sentences", RunsOn::AnyWorker},
    {"read_text_file", RunsOn::AnyWorker},
    {"read_subtitles", RunsOn::AnyWorker},
    {"play_media_span", RunsOn::Audio},
    {"create_library", RunsOn::AnyWorker},
    {"library_creation_progress", RunsOn::Window},
    {"cancel_library_creation", RunsOn::Window},
    {"set_zoom", RunsOn::Window},
};

// Compares the dispatcher with the table above in both directions: a command the table does not
// list fails in the first loop, and a listed command that no longer exists fails in the second.
TEST(CommandWorkers, EveryCommandOfTheTableRunsWhereItsResourceSays) {
  const Dispatcher dispatcher = make_application_dispatcher();
  std::set<std::string> seen;
  for (const std::string& name : dispatcher.names()) {
    SCOPED_TRACE(name);
    seen.insert(name);
    auto expected = kWhereCommandsRun.find(name);
    // Has to stop the test, because the next line reads through the iterator.
    ASSERT_NE(expected, kWhereCommandsRun.end()) << "a command without a place in this test's table";
    // The places are compared by name, so a failure prints readable words instead of raw enum
    // values.
    EXPECT_EQ(runs_on_name(*dispatcher.runs_on(name)), runs_on_name(expected->second));
  }
  for (const auto& [name, where] : kWhereCommandsRun) EXPECT_TRUE(seen.count(name)) << name << " left the table";
  EXPECT_EQ(dispatcher.runs_on("no_such_command"), std::nullopt);
}

// A speech service that takes a text and then never answers, until the test
// lets it go (bounded, so that a failing test still ends).
class HangingSynthesiser final : public Synthesiser {
 public:
  explicit HangingSynthesiser(std::shared_future<void> released) : released_(std::move(released)) {}
  SpeechFeatures features() const override { return {}; }
  SpeechResult<std::vector<Voice>> voices() override { return std::vector<Voice>{}; }
  SpeechResult<> set_voice(const Voice&) override { return {}; }
  SpeechResult<> set_playback_rate(double) override { return {}; }
  SpeechResult<> speak(std::string_view, bool) override {
    // A promise can be fulfilled only once and a second set_value throws, so one synthesiser
    // serves a single speak call.
    entered_.set_value();
    // Blocks the thread that runs the command. The result of the wait is ignored, so speak reports
    // success whether it was let go or the 20 seconds ran out.
    released_.wait_for(std::chrono::seconds(20));
    return {};
  }
  // The future can be taken only once, and has to be taken before the synthesiser is moved into
  // the command environment.
  std::future<void> entered() { return entered_.get_future(); }

 private:
  std::shared_future<void> released_;
  std::promise<void> entered_;
};

// Gives each test a dispatcher with the application's commands, plus a database and a config that
// live in a fresh temporary directory. A speech service is not registered here; the test that
// needs one adds its own.
class CommandWorkersWithResources : public ::testing::Test {
 protected:
  CommandWorkersWithResources() : app(dir.path()) {
    ::testing::internal::CaptureStderr();
    auto pool = start_database(app.runtime(), "sqlite://" + (dir.path() / "database.db").string());
    ::testing::internal::GetCapturedStderr();
    // GoogleTest's fatal assertions cannot be used in a constructor, so a database that does not
    // start is reported by throwing.
    if (!pool) throw std::runtime_error(pool.error().debug());
    app.registry().manage(std::make_shared<CommandEnvPool>(*pool));
    app.registry().manage(
        std::make_shared<CommandEnvConfig>(std::make_unique<ConfigImpl>(dir.path().string(), std::nullopt)));
  }

  // Dispatches without waiting; the future gives the answer.
  std::future<Outcome> send(const std::string& command, Json args) {
    // The answer may come from a worker after send has returned, so the callback shares ownership
    // of the promise instead of referring to a local.
    auto answer = std::make_shared<std::promise<Outcome>>();
    auto future = answer->get_future();
    // The check covers only that the command was accepted; its success or failure arrives later
    // through the future.
    EXPECT_TRUE(dispatcher.dispatch(Invocation{command, std::move(args), &app, nullptr},
                                    [answer](Outcome outcome) { answer->set_value(std::move(outcome)); }));
    return future;
  }

  static Outcome within_seconds(std::future<Outcome>& answer, int seconds) {
    // Turns a missing answer into a failed Outcome, so a blocked worker fails the test instead of
    // hanging it. After a successful get the future is spent, so each one can be passed here once.
    if (answer.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
      return std::unexpected(Json("no answer in time"));
    }
    return answer.get();
  }

  TempDir dir;
  FakeAppHandle app;
  // Declared last: destroyed first, after its workers have run what they hold.
  const Dispatcher dispatcher = make_application_dispatcher();
};

TEST_F(CommandWorkersWithResources, AHangingSpeechServiceHoldsUpNoOtherResource) {
  // If an assertion ends the test early, destroying this promise also makes the shared future
  // ready, so the worker stuck in speak is let go before the dispatcher is destroyed.
  std::promise<void> release;
  auto synthesiser = std::make_unique<HangingSynthesiser>(release.get_future().share());
  auto entered = synthesiser->entered();
  app.registry().manage(std::make_shared<CommandEnvTts>(std::move(synthesiser)));

  auto spoken = send("speak", {{"req", {{"text", "never heard"}}}});
  // Without this wait the other calls might finish before speak has begun to block, and the test
  // would prove nothing.
  ASSERT_EQ(entered.wait_for(std::chrono::seconds(10)), std::future_status::ready);

  // These run on the Settings, Libraries and Database places of the table above, none of them on
  // Speech.
  const std::vector<std::pair<std::string, Json>> others = {
      {"load_config", Json::object()},
      {"save_preferences", {{"req", {{"preferences", {{"playback_rate", 0.7}, {"daily_goal", 30}}}}}}},
      {"load_preferences", Json::object()},
      {"load_library_files", {{"req", Json::object()}}},
      {"fetch_rows_by_query", {{"req", {{"sql", "select count(*) as n from study_logs"}}}}},
  };
  for (const auto& [command, args] : others) {
    SCOPED_TRACE(command);
    auto answer = send(command, args);
    Outcome outcome = within_seconds(answer, 10);
    EXPECT_TRUE(outcome) << outcome.error().dump();
  }
  // A wait of zero only looks: speak is still blocked, so the answers above did arrive while it
  // hung.
  EXPECT_EQ(spoken.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  release.set_value();
  // Once released, the held call must finish normally; being stuck for a while does not lose its
  // answer.
  Outcome outcome = within_seconds(spoken, 10);
  EXPECT_TRUE(outcome) << outcome.error().dump();
}

TEST_F(CommandWorkersWithResources, CallsToOneResourceKeepTheOrderTheyWereSentIn) {
  // Nothing waits between the calls: each read must still see the write sent before it.
  std::vector<std::future<Outcome>> answers;
  // Five rounds of four calls each are sent without waiting. The goal marks the round: it is saved
  // as a preference and also makes the sentence id of the row inserted in that round.
  for (int goal = 10; goal <= 50; goal += 10) {
    answers.push_back(
        send("save_preferences", {{"req", {{"preferences", {{"playback_rate", 1.0}, {"daily_goal", goal}}}}}}));
    answers.push_back(send("load_preferences", Json::object()));
    answers.push_back(send("insert_study_log", {{"req",
                                                 {{"file_path", (dir.path() / "a.quillora.yaml").string()},
                                                  {"sentence_id", "s" + std::to_string(goal)},
                                                  {"hint_count", 0},
                                                  {"audio_count", 1},
                                                  {"duration_ms", 1000},
                                                  {"created_at", goal}}}}));
    answers.push_back(send("fetch_rows_by_query", {{"req", {{"sql", "select count(*) as n from study_logs"}}}}));
  }
  // Answers are read back in the order of sending, four to a round, so i = 8 is the third round
  // and its goal is 10 + 10 * 2 = 30.
  for (std::size_t i = 0; i < answers.size(); i += 4) {
    const int goal = static_cast<int>(10 + 10 * (i / 4));
    SCOPED_TRACE(goal);
    for (std::size_t j = 0; j < 4; ++j) {
      Outcome outcome = within_seconds(answers[i + j], 10);
      ASSERT_TRUE(outcome) << outcome.error().dump();
      if (j == 1) {
        // The preference is sent as daily_goal and comes back as dailyGoal. An older goal would
        // mean that the load overtook its save, a newer one that a later save overtook the load.
        EXPECT_EQ((*outcome)["preferences"]["dailyGoal"], goal);
      } else if (j == 3) {
        // One row is added per round, so with goal 30 the count must be 3. Fewer rows would mean
        // that the query ran before its insert, more that a later insert ran before the query.
        EXPECT_EQ((*outcome)[0]["n"], goal / 10);
      }
    }
  }
}

}  // namespace
}  // namespace quillora
