// The registry of shared values and how the dispatcher hands them (and JSON
// arguments) to commands, through a small dispatcher of test commands.
#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "commands/bridge.hpp"
#include "commands/dispatcher.hpp"
#include "domain/settings/config.hpp"
#include "domain/study_log/pool.hpp"
#include "support/fake_app_handle.hpp"

namespace quillora {
namespace {

using testing::FakeAppHandle;

// A plain type of the tests' own, so the registry can be tried with something no application code
// registers.
struct Counter {
  int value = 0;
};

TEST(Registry, AValueIsRegisteredOnceAndNeverReplaced) {
  Registry registry;
  EXPECT_EQ(registry.try_get<Counter>(), nullptr);
  auto first = std::make_shared<Counter>(Counter{1});
  EXPECT_TRUE(registry.manage(first));
  // The refused value is dropped and the first stays. The checks below compare both the pointer
  // and the number, 1 and not 2, so a copy or an overwrite would be noticed.
  EXPECT_FALSE(registry.manage(std::make_shared<Counter>(Counter{2})));
  EXPECT_EQ(registry.try_get<Counter>(), first);
  EXPECT_EQ(registry.try_get<Counter>()->value, 1);
  // Values are keyed by type: another type is independent.
  EXPECT_EQ(registry.try_get<CommandEnvPool>(), nullptr);
  // The registered object is a pool wrapper made from a null pointer. That is enough wherever only
  // its presence counts, because no test command uses it.
  EXPECT_TRUE(registry.manage(std::make_shared<CommandEnvPool>(nullptr)));
  EXPECT_EQ(registry.try_get<Counter>(), first);
}

struct NoteRequest {
  std::string text;
  static std::expected<NoteRequest, std::string> from_json(const Json& value) {
    RecordReader reader(value, "struct NoteRequest");
    // required() hands back a plain string even when the field is missing or has another type, and
    // the reader keeps the failure. So error() has to be asked before the text is used.
    auto text = reader.required<std::string>("text");
    if (reader.error()) return std::unexpected(*reader.error());
    return NoteRequest{std::move(text)};
  }
};

// What the test commands saw, to tell whether a refused call ran.
std::atomic<int> runs{0};

// The pool and the config are taken but not used. They are in the signature so that the dispatcher
// must find both before the body can run; the text "fail" selects the failure path.
CommandResult<> insert_note(CommandEnvPool&, CommandEnvConfig&, const NoteRequest& req) {
  ++runs;
  if (req.text == "fail") return std::unexpected(CommandError::generic("the note was refused"));
  return Json(nullptr);
}

// Changes the shared object itself, so the number returned tells whether two calls reached the
// same Counter.
CommandResult<> count(Counter& counter) {
  ++runs;
  return Json(++counter.value);
}

// Answers with the id of the thread it runs on, as text because a thread id has no JSON form. It
// is registered twice below, once as sync and once as async.
CommandResult<> where_am_i() {
  ++runs;
  std::ostringstream id;
  id << std::this_thread::get_id();
  return Json(id.str());
}

CommandResult<> throw_error() {
  ++runs;
  throw std::runtime_error("out of luck");
}

Dispatcher test_dispatcher() {
  using namespace arg;
  std::vector<CommandEntry> commands;
  // The argument descriptions stand in the order of the function's parameters, and they are also
  // resolved in that order. The names in braces are the ones that appear in the refusal messages.
  commands.push_back(sync_command<insert_note>("insert_study_log", Shared<CommandEnvPool>{"pool"},
                                               Shared<CommandEnvConfig>{"config"}, FromJson<NoteRequest>{"req"}));
  commands.push_back(sync_command<count>("count", Shared<Counter>{"counter"}));
  commands.push_back(sync_command<where_am_i>("sync_where"));
  commands.push_back(async_command<where_am_i>("async_where"));
  commands.push_back(sync_command<throw_error>("sync_throw"));
  commands.push_back(async_command<throw_error>("async_throw"));
  return Dispatcher(std::move(commands));
}

class Dispatching : public ::testing::Test {
 protected:
  // The counter is global and outlives each fixture, so it is set back before every test;
  // otherwise the exact counts would depend on which tests ran earlier.
  void SetUp() override { runs = 0; }

  // Dispatches synchronously and returns the answer; nothing when not handled.
  std::optional<Outcome> call(const std::string& command, Json args) {
    // A promise is used because an async command answers from another thread. The callback refers
    // to this local, so call() has to wait for the outcome of a handled command before it returns.
    std::promise<Outcome> answer;
    auto result = answer.get_future();
    bool handled = dispatcher_.dispatch(Invocation{command, std::move(args), &app_, nullptr},
                                        [&](Outcome outcome) { answer.set_value(std::move(outcome)); });
    // An unhandled name brings no answer, and get() would then block for ever.
    if (!handled) return std::nullopt;
    return result.get();
  }

  void register_pool_and_config() {
    app_.registry().manage(std::make_shared<CommandEnvPool>(nullptr));
    app_.registry().manage(
        std::make_shared<CommandEnvConfig>(std::make_unique<ConfigImpl>(ConfigImpl::default_config())));
  }

  FakeAppHandle app_{std::nullopt};
  // Built before any value is registered. Values are looked up at each call, which is why tests
  // can register them later and see the same dispatcher accept the command.
  Dispatcher dispatcher_ = test_dispatcher();
};

TEST_F(Dispatching, ArgumentsAreProducedInOrderAndTheFirstFailureRefusesTheCall) {
  const std::string not_managed =
      "state not managed for field `pool` on command `insert_study_log`. You must call `.manage()` before using this "
      "command";
  // Without the pool, the pool refusal comes first, whatever the JSON says.
  for (const Json& args : {Json::object(), Json{{"req", {{"text", "hello"}}}}}) {
    auto outcome = call("insert_study_log", args);
    ASSERT_TRUE(outcome);
    // A refusal is a bare JSON string, while a failure returned by the command itself is an object
    // with name and message.
    EXPECT_EQ(*outcome, std::unexpected(Json(not_managed)));
  }
  register_pool_and_config();
  // With pool and config present, the JSON argument is the next thing that can fail. The cases go
  // inwards: no req at all, req without text, then text of the wrong type.
  struct Case {
    Json args;
    Outcome expected;
  } cases[] = {
      {Json::object(), std::unexpected(Json("invalid args `req` for command `insert_study_log`: command "
                                            "insert_study_log missing required key req"))},
      {Json{{"req", Json::object()}},
       std::unexpected(Json("invalid args `req` for command `insert_study_log`: missing field `text`"))},
      {Json{{"req", {{"text", 3}}}},
       std::unexpected(Json("invalid args `req` for command `insert_study_log`: invalid type: integer `3`, expected a "
                            "string"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(call("insert_study_log", c.args), c.expected);
  }
  // None of the refused calls, with or without the pool, may have reached the body.
  EXPECT_EQ(runs, 0);
}

TEST_F(Dispatching, ResultsAndFailuresTakeTheirPageShapes) {
  register_pool_and_config();
  // Keys that nobody asked for are ignored, both inside req and beside it.
  EXPECT_EQ(call("insert_study_log", Json{{"req", {{"text", "hello"}, {"unknown", 1}}}, {"extra", 2}}),
            Outcome(Json(nullptr)));
  auto failed = call("insert_study_log", Json{{"req", {{"text", "fail"}}}});
  ASSERT_TRUE(failed);
  ASSERT_FALSE(*failed);
  // Comparing the text also fixes the order of the keys, name before message.
  EXPECT_EQ(failed->error().dump(), R"({"name":"Generic","message":"the note was refused"})");
  // The failing call counts too: it was accepted and ran, and then returned its own error.
  EXPECT_EQ(runs, 2);
}

TEST_F(Dispatching, CommandsShareTheOneRegisteredValue) {
  EXPECT_EQ(call("count", Json::object()),
            Outcome(std::unexpected(Json("state not managed for field `counter` on command `count`. You must call "
                                         "`.manage()` before using this command"))));
  app_.registry().manage(std::make_shared<Counter>());
  // The answers 1 and then 2 show that the command gets a reference to the registered Counter.
  // With a copy for each call, both answers would be 1.
  EXPECT_EQ(call("count", Json::object()), Outcome(Json(1)));
  EXPECT_EQ(call("count", Json::object()), Outcome(Json(2)));
}

TEST_F(Dispatching, UnknownNamesAreNotHandledAndNamesMatchExactly) {
  EXPECT_FALSE(call("nope", Json::object()).has_value());
  EXPECT_FALSE(call("Count", Json::object()).has_value());
  EXPECT_FALSE(call("count ", Json::object()).has_value());
  EXPECT_EQ(runs, 0);
}

TEST_F(Dispatching, SyncCommandsRunOnTheCallerAndTheAsyncOneOnTheRuntime) {
  std::ostringstream here;
  here << std::this_thread::get_id();
  EXPECT_EQ(call("sync_where", Json::object()), Outcome(Json(here.str())));
  auto async = call("async_where", Json::object());
  // There are two layers to check: the outer optional says that the name was handled, the inner
  // one that the command succeeded. Only then may the value be read with the double dereference
  // below.
  ASSERT_TRUE(async && *async);
  EXPECT_NE(**async, Json(here.str()));
}

TEST_F(Dispatching, ACommandThatThrowsFailsItsCallOnEitherThread) {
  // The exception must be turned into an outcome on whichever thread it is thrown. If the async
  // one got lost, call() would wait for ever. The text is built from the command name and what(),
  // as in "command sync_throw failed: out of luck".
  for (const char* command : {"sync_throw", "async_throw"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(call(command, Json::object()),
              Outcome(std::unexpected(Json(std::string("command ") + command + " failed: out of luck"))));
  }
  EXPECT_EQ(runs, 2);
}

TEST_F(Dispatching, BridgeRejectsUnknownCommandsAndAnswersTheFolderPicker) {
  // Unlike dispatch(), the bridge reports nothing through a return value. It must call back for
  // every name, unknown ones included, so this helper waits without checking first.
  auto call_bridge = [&](const Bridge& bridge, const std::string& command) {
    std::promise<Outcome> answer;
    auto result = answer.get_future();
    bridge.call(command, Json::object(), nullptr, [&](Outcome outcome) { answer.set_value(std::move(outcome)); });
    return result.get();
  };
  Bridge without_picker(dispatcher_, app_, nullptr);
  EXPECT_EQ(call_bridge(without_picker, "nope"), Outcome(std::unexpected(Json("Command nope not found"))));
  // With no picker the answer is null and not an error.
  EXPECT_EQ(call_bridge(without_picker, std::string(kPickFolderFunction)), Outcome(Json(nullptr)));

  // The picker receives a continuation and may call it whenever it has a choice; this one calls it
  // at once.
  Bridge with_picker(dispatcher_, app_, [](auto done) { done(std::string("/home/ann/libraries")); });
  EXPECT_EQ(call_bridge(with_picker, std::string(kPickFolderFunction)), Outcome(Json("/home/ann/libraries")));
  // Both bridges share the dispatcher and the app, yet each has a key of its own, and the key of
  // one is not accepted by the other.
  EXPECT_NE(with_picker.key(), without_picker.key());
  EXPECT_EQ(with_picker.key().size(), 32u);
  EXPECT_TRUE(with_picker.key_matches(with_picker.key()));
  EXPECT_FALSE(with_picker.key_matches(without_picker.key()));
}

}  // namespace
}  // namespace quillora
