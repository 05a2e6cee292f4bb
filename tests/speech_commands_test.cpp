// speak, list_voices, greet_in_english and diagnose through the command table,
// with the fake synthesiser (what the devhost uses) and with a scripted one
// whose calls and failures the tests choose.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>

#include "commands/diagnose.hpp"
#include "domain/settings/config.hpp"
#include "domain/speech/synthesiser.hpp"
#include "services/speech/fake_synthesiser.hpp"
#include "support/desktop_app.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::call;
using testing::FakeAppHandle;
using testing::TempDir;

// Records every call; fails the operations it is told to fail.
class ScriptedSynthesiser final : public Synthesiser {
 public:
  // Shared between the test and the synthesiser, because the synthesiser is moved into the command
  // environment and the test keeps no other way to reach it. The fields are read at each call, so
  // a test can switch a failure on between two commands.
  struct Script {
    // The three failures are independent, and a failing operation is still recorded in calls
    // before it reports its error.
    bool fail_listing = false;
    bool fail_selecting = false;
    bool fail_speaking = false;
    // By default none of these voices is in the order used when no voice is chosen, so speak
    // selects nothing unless a test picks a voice or replaces the list.
    std::vector<Voice> listed = fake_voices();
    // Voices whose selection fails, as one whose module stopped answering.
    std::vector<std::string> refused;
    // When set, the listing waits for it (a service still starting).
    std::shared_future<void> listing_held;
    // One entry per operation in the order made: "voices", "set_voice <id>", "rate <number>", then
    // "interrupt <text>" or "queue <text>". Calls to features() leave no entry.
    std::vector<std::string> calls;
  };
  explicit ScriptedSynthesiser(std::shared_ptr<Script> script) : script_(std::move(script)) {}

  SpeechFeatures features() const override { return {}; }
  SpeechResult<std::vector<Voice>> voices() override {
    script_->calls.push_back("voices");
    // A default-constructed shared_future has no state and may not be waited on, hence the valid()
    // check. The wait is capped at two seconds so that a test which fails to release it does not
    // hang; after that the listing simply goes on.
    if (script_->listing_held.valid()) script_->listing_held.wait_for(std::chrono::seconds(2));
    if (script_->fail_listing) return std::unexpected(SpeechError{"Listing(\"down\")"});
    return script_->listed;
  }
  SpeechResult<> set_voice(const Voice& voice) override {
    script_->calls.push_back("set_voice " + voice.id);
    // Refusal comes either from the blanket flag or from the voice's own id, which lets one voice
    // fail while the next one tried succeeds.
    if (script_->fail_selecting || std::ranges::find(script_->refused, voice.id) != script_->refused.end()) {
      return std::unexpected(SpeechError{"Select(\"refused\")"});
    }
    return {};
  }
  SpeechResult<> set_playback_rate(double playback_rate) override {
    // Going through Json gives the short form, so a rate of 1.0 is recorded as "rate 1.0" and not
    // with trailing zeros.
    script_->calls.push_back("rate " + Json(playback_rate).dump());
    return {};
  }
  SpeechResult<> speak(std::string_view text, bool interrupt) override {
    // The prefix keeps the interrupt flag visible in the record, so tests can tell speech that
    // cuts in from speech that waits its turn.
    script_->calls.push_back(std::string(interrupt ? "interrupt " : "queue ") + std::string(text));
    if (script_->fail_speaking) return std::unexpected(SpeechError{"Speak(\"busy\")"});
    return {};
  }

 private:
  std::shared_ptr<Script> script_;
};

class SpeechCommands : public ::testing::Test {
 protected:
  SpeechCommands() : app(dir.path()) {}

  // Registers the two things speak needs, the synthesiser and the configuration, and keeps a
  // pointer to the configuration for choose_voice(). Tests that need a separate handle for each
  // case do this registration themselves.
  void use(std::unique_ptr<Synthesiser> synthesiser, std::optional<std::string> voice_id = std::nullopt) {
    app.registry().manage(std::make_shared<CommandEnvTts>(std::move(synthesiser)));
    settings = std::make_shared<CommandEnvConfig>(std::make_unique<ConfigImpl>("/tmp/library", voice_id));
    app.registry().manage(settings);
  }
  // Swaps the configuration inside the object the registry already holds, under its lock, so the
  // next command sees the new voice while the synthesiser and whatever voice it has selected stay
  // as they were.
  void choose_voice(std::optional<std::string> voice_id) {
    auto lock = settings->config.lock();
    *lock = std::make_unique<ConfigImpl>("/tmp/library", std::move(voice_id));
  }
  // The fake's lines on standard error for one call.
  std::pair<Outcome, std::string> speak_capturing(const std::string& text) {
    ::testing::internal::CaptureStderr();
    Outcome outcome = call(app, "speak", {{"req", {{"text", text}}}});
    return {outcome, ::testing::internal::GetCapturedStderr()};
  }

  // Declared before app, whose construction reads this path; in the other order app would be built
  // from a directory that does not exist yet.
  TempDir dir;
  FakeAppHandle app;
  // Null until use() has run, so choose_voice() must come after it.
  std::shared_ptr<CommandEnvConfig> settings;
};

TEST_F(SpeechCommands, ListVoicesLeavesOutTheExcludedIdentifiersAndKeepsTheOrder) {
  use(make_fake_synthesiser());
  Outcome outcome = call(app, "list_voices");
  ASSERT_TRUE(outcome) << outcome.error().dump();
  Json expected = Json::parse(R"({"voices": [
    {"id": "fake/alice", "name": "Alice", "gender": "Female", "language": "en-US"},
    {"id": "fake/robin", "name": "Robin", "gender": null, "language": "en-GB"},
    {"id": "fake/kenji", "name": "Kenji", "gender": "Male", "language": "ja-JP"}],
    "default_voice_id": null})");
  // Comparing the dumped text and not the values also pins the order of the keys within each
  // voice.
  EXPECT_EQ(outcome->dump(), expected.dump());
}

TEST_F(SpeechCommands, SpeakUsesTheConfiguredVoiceReadAgainOnEveryCall) {
  use(make_fake_synthesiser());
  // The steps build on each other, since one synthesiser serves them all. "FAKE/ALICE" is heard as
  // fake/robin only because robin was selected two steps earlier, and the last step, with no
  // voice, still speaks as Alex. Reordering the rows changes what they should expect.
  struct Step {
    std::optional<std::string> voice_id;
    std::string heard_with;
  };
  // An unknown or case-different identifier keeps the voice selected before;
  // an excluded identifier is still selectable.
  std::vector<Step> steps = {
      {std::nullopt, "default"},
      {"fake/alice", "fake/alice"},
      {"fake/robin", "fake/robin"},
      {"fake/nobody", "fake/robin"},
      {"FAKE/ALICE", "fake/robin"},
      {"", "fake/robin"},
      {"com.apple.speech.synthesis.voice.Alex", "com.apple.speech.synthesis.voice.Alex"},
      {std::nullopt, "com.apple.speech.synthesis.voice.Alex"},
  };
  for (const Step& step : steps) {
    choose_voice(step.voice_id);
    auto [outcome, heard] = speak_capturing("Good morning.");
    ASSERT_TRUE(outcome) << outcome.error().dump();
    EXPECT_TRUE(outcome->is_null());
    EXPECT_EQ(heard, "fake speech: voice " + step.heard_with + ": Good morning.\n")
        << "voice_id " << step.voice_id.value_or("(none)");
  }
}

TEST_F(SpeechCommands, SpeakTakesTheListeningSpeed) {
  use(make_fake_synthesiser());
  // A speed of 1.0, the integer 1, null and a missing speed all sound alike, with no speed in the
  // line. Both bounds are tested from outside, by 0.49 and 2; the integer 2 comes back as 2.0 in
  // the message because it is read as a floating-point number.
  struct Case {
    Json req;
    std::string heard;  // empty: refused, nothing spoken
    std::string refusal = "";
  } cases[] = {
      {{{"text", "Hi."}}, "fake speech: voice default: Hi.\n"},
      {{{"text", "Hi."}, {"playback_rate", 1.0}}, "fake speech: voice default: Hi.\n"},
      {{{"text", "Hi."}, {"playback_rate", 0.5}}, "fake speech: voice default, speed 0.5: Hi.\n"},
      {{{"text", "Hi."}, {"playback_rate", 0.8}}, "fake speech: voice default, speed 0.8: Hi.\n"},
      {{{"text", "Hi."}, {"playback_rate", 1}}, "fake speech: voice default: Hi.\n"},
      {{{"text", "Hi."}, {"playback_rate", nullptr}}, "fake speech: voice default: Hi.\n"},
      {{{"text", "Hi."}, {"playback_rate", 0.49}},
       "",
       "invalid `playback_rate`: expected a speed from 0.5 to 1.0, got 0.49"},
      {{{"text", "Hi."}, {"playback_rate", 2}},
       "",
       "invalid `playback_rate`: expected a speed from 0.5 to 1.0, got 2.0"},
      {{{"text", "Hi."}, {"playback_rate", true}}, "", "invalid type: boolean `true`, expected f64"},
      // The rate is read after the text, so a missing text is named first.
      {{{"playback_rate", 0.2}}, "", "missing field `text`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.req.dump());
    ::testing::internal::CaptureStderr();
    Outcome outcome = call(app, "speak", {{"req", c.req}});
    std::string heard = ::testing::internal::GetCapturedStderr();
    // Compared before the branch, so a refused request is also shown to have spoken nothing.
    EXPECT_EQ(heard, c.heard);
    if (c.heard.empty()) {
      ASSERT_FALSE(outcome);
      // Refused arguments come back as a bare JSON string, unlike failures of the synthesiser,
      // which are objects with a message.
      EXPECT_EQ(outcome.error(), Json("invalid args `req` for command `speak`: " + c.refusal));
    } else {
      EXPECT_TRUE(outcome) << outcome.error().dump();
    }
  }
}

TEST_F(SpeechCommands, SpeakTakesPausesBetweenPhrasesAndRepeats) {
  use(make_fake_synthesiser());
  // The pauses fall in two places: 450 ms between the phrases of one reading, and 1000 ms between
  // readings. repeat_count is the total number of readings, so 3 gives "Go." three times with two
  // gaps, and 1 is the same as not asking.
  struct Case {
    Json req;
    std::string heard;  // empty: refused, nothing spoken
    std::string refusal = "";
  } cases[] = {
      {{{"text", "Yes, I do."}, {"phrase_pauses", false}}, "fake speech: voice default: Yes, I do.\n"},
      {{{"text", "Yes, I do."}, {"repeat_count", 1}}, "fake speech: voice default: Yes, I do.\n"},
      {{{"text", "Yes, I do."}, {"phrase_pauses", true}},
       "fake speech: voice default, in parts: Yes, [450 ms] I do.\n"},
      {{{"text", "Yes, I do."}, {"phrase_pauses", true}, {"playback_rate", 0.5}, {"repeat_count", 2}},
       "fake speech: voice default, speed 0.5, in parts: Yes, [450 ms] I do. [1000 ms] Yes, [450 ms] I do.\n"},
      {{{"text", "Go."}, {"repeat_count", 3}},
       "fake speech: voice default, in parts: Go. [1000 ms] Go. [1000 ms] Go.\n"},
      {{{"text", "Go."}, {"repeat_count", 4}}, "", "invalid `repeat_count`: expected 1, 2 or 3, got 4"},
      {{{"text", "Go."}, {"phrase_pauses", "yes"}}, "", "invalid type: string \"yes\", expected a boolean"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.req.dump());
    ::testing::internal::CaptureStderr();
    Outcome outcome = call(app, "speak", {{"req", c.req}});
    std::string heard = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(heard, c.heard);
    if (c.heard.empty()) {
      ASSERT_FALSE(outcome);
      EXPECT_EQ(outcome.error(), Json("invalid args `req` for command `speak`: " + c.refusal));
    } else {
      EXPECT_TRUE(outcome) << outcome.error().dump();
    }
  }
}

TEST_F(SpeechCommands, PhrasesWithoutSsmlAreSeparateUtterancesTheFirstInterrupting) {
  auto script = std::make_shared<ScriptedSynthesiser::Script>();
  use(std::make_unique<ScriptedSynthesiser>(script));
  ASSERT_TRUE(call(app, "speak", {{"req", {{"text", "Yes, I do."}, {"phrase_pauses", true}}}}));
  EXPECT_EQ(script->calls, (std::vector<std::string>{"voices", "rate 1.0", "interrupt Yes,", "queue I do."}));
}

TEST_F(SpeechCommands, SpeakListsTheVoicesOnEveryCallAndAlwaysInterrupts) {
  auto script = std::make_shared<ScriptedSynthesiser::Script>();
  use(std::make_unique<ScriptedSynthesiser>(script));
  // No voice chosen and none of the default order installed: nothing is selected.
  ASSERT_TRUE(call(app, "speak", {{"req", {{"text", "one"}}}}));
  // From here on the voice is found in the listing and selected before the rate is set.
  choose_voice("fake/kenji");
  ASSERT_TRUE(call(app, "speak", {{"req", {{"text", "two"}}}}));
  ASSERT_TRUE(call(app, "speak", {{"req", {{"text", "three"}}}}));
  // The third call selects fake/kenji again although nothing changed since the second: neither the
  // listing nor the selection is remembered between calls.
  EXPECT_EQ(script->calls, (std::vector<std::string>{"voices", "rate 1.0", "interrupt one", "voices",
                                                     "set_voice fake/kenji", "rate 1.0", "interrupt two", "voices",
                                                     "set_voice fake/kenji", "rate 1.0", "interrupt three"}));
}

// Sample voices given as id, name, gender and language, with the gender unknown. With no voice
// chosen, the cases below expect this one to be preferred, then the flite voice, then the American
// espeak-ng voice.
const Voice kFestivalSlt{"festival/cmu_us_slt_arctic_hts", "cmu_us_slt_arctic_hts", std::nullopt, "en-US"};
const Voice kFliteKal{"flite/kal16", "kal16", std::nullopt, "en"};
const Voice kEspeakAmerican{"espeak-ng/English (America)", "English (America)", std::nullopt, "en-US"};
// Not part of the default order: listed alone it is not selected, yet it can still be chosen by
// its id.
const Voice kEspeakBritish{"espeak-ng/English (Great Britain)", "English (Great Britain)", std::nullopt, "en-GB"};

TEST_F(SpeechCommands, WithNoVoiceChosenTheClearestEnglishVoiceInstalledSpeaks) {
  struct Case {
    const char* what;
    std::vector<Voice> listed;
    std::optional<std::string> chosen;
    std::vector<std::string> refused;
    std::vector<std::string> selected;  // the set_voice calls, in order
  };
  // The lists put the preferred voice last where several compete, so the choice must come from the
  // order of preference and not from the position in the list. A refused voice still counts as
  // selected here because the attempt is recorded: with festival refused, festival and then flite
  // appear.
  const std::vector<Case> cases = {
      {"all three", {kEspeakAmerican, kFliteKal, kFestivalSlt}, std::nullopt, {}, {kFestivalSlt.id}},
      {"flite and espeak-ng", {kEspeakBritish, kEspeakAmerican, kFliteKal}, std::nullopt, {}, {kFliteKal.id}},
      {"espeak-ng alone", {kEspeakBritish, kEspeakAmerican}, std::nullopt, {}, {kEspeakAmerican.id}},
      {"none of them", {kEspeakBritish}, std::nullopt, {}, {}},
      {"a chosen voice wins", {kFliteKal, kEspeakBritish}, kEspeakBritish.id, {}, {kEspeakBritish.id}},
      {"festival stopped answering",
       {kFestivalSlt, kFliteKal},
       std::nullopt,
       {kFestivalSlt.id},
       {kFestivalSlt.id, kFliteKal.id}},
      {"none can be selected",
       {kFliteKal, kEspeakAmerican},
       std::nullopt,
       {kFliteKal.id, kEspeakAmerican.id},
       {kFliteKal.id, kEspeakAmerican.id}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new handle and synthesiser for each row, so no earlier selection or recorded call leaks
    // into the next.
    FakeAppHandle fresh(dir.path());
    auto script = std::make_shared<ScriptedSynthesiser::Script>();
    script->listed = c.listed;
    script->refused = c.refused;
    fresh.registry().manage(std::make_shared<CommandEnvTts>(std::make_unique<ScriptedSynthesiser>(script)));
    fresh.registry().manage(std::make_shared<CommandEnvConfig>(std::make_unique<ConfigImpl>("/tmp/library", c.chosen)));

    Outcome outcome = call(fresh, "speak", {{"req", {{"text", "hi"}}}});
    ASSERT_TRUE(outcome) << outcome.error().dump();
    std::vector<std::string> selected;
    for (const std::string& made : script->calls) {
      // "set_voice " is ten characters long, so the rest is the id, whole even when it contains
      // spaces as the espeak-ng ones do.
      if (made.starts_with("set_voice ")) selected.push_back(made.substr(10));
    }
    EXPECT_EQ(selected, c.selected);
    // Trying the default voices is best effort, so speech goes on even if each of them is refused.
    // A voice chosen in the configuration is stricter: its refusal fails the command, as the
    // failure cases below show.
    EXPECT_EQ(script->calls.back(), "interrupt hi") << "spoken whatever could be selected";
  }
}

TEST_F(SpeechCommands, DiagnoseAndListVoicesNameTheDefaultVoice) {
  struct Case {
    const char* what;
    std::vector<Voice> listed;
    bool fail_listing;
    Json expected;  // the default voice's id, or null
  };
  const std::vector<Case> cases = {
      {"flite and espeak-ng", {kEspeakAmerican, kFliteKal}, false, kFliteKal.id},
      {"none of the order", fake_voices(), false, nullptr},
      {"listing fails", {kFliteKal}, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeAppHandle fresh(dir.path());
    auto script = std::make_shared<ScriptedSynthesiser::Script>();
    script->listed = c.listed;
    script->fail_listing = c.fail_listing;
    // Only the synthesiser is registered, with no configuration, so the default voice reported
    // here comes from the listing alone and not from a chosen voice.
    fresh.registry().manage(std::make_shared<CommandEnvTts>(std::make_unique<ScriptedSynthesiser>(script)));

    Outcome report = call(fresh, "diagnose", {{"req", Json::object()}});
    ASSERT_TRUE(report);
    const Json& voice = (*report)["default_voice"];
    // The report carries a whole voice record or null, while the table holds only an id or null,
    // so the record is reduced to its id before comparing.
    EXPECT_EQ(voice.is_null() ? Json(nullptr) : voice["id"], c.expected);
    if (!voice.is_null()) {
      // The flite voice is the one non-null expectation in the table; a row expecting another
      // voice would need this comparison changed as well.
      EXPECT_EQ(voice, kFliteKal.to_json()) << "the whole voice record";
    }

    Outcome listed = call(fresh, "list_voices");
    // With the listing down, diagnose still answers with a null default, but list_voices fails
    // outright and has no field to look at. Its error is covered by a separate test.
    if (c.fail_listing) continue;
    ASSERT_TRUE(listed) << listed.error().dump();
    EXPECT_EQ((*listed)["default_voice_id"], c.expected);
  }
}

TEST_F(SpeechCommands, SynthesiserFailuresAreWrappedInTheirMessagesAndAFailedListingIsIgnored) {
  // The recorded calls show how far each command got. A failed listing leaves no voice to match
  // the chosen id against, so selection is skipped and the text is still spoken; a failed
  // selection stops the command before the rate is set; a failed speak comes after all the other
  // steps.
  struct Case {
    const char* what;
    bool fail_listing, fail_selecting, fail_speaking;
    std::optional<std::string> message;  // none: the call succeeds
    std::vector<std::string> calls;
  };
  std::vector<Case> cases = {
      {"listing fails", true, false, false, std::nullopt, {"voices", "rate 1.0", "interrupt hi"}},
      {"selecting fails",
       false,
       true,
       false,
       R"x(Failed to speak: Generic("TTS set_voice error: Select(\"refused\")"))x",
       {"voices", "set_voice fake/alice"}},
      {"speaking fails",
       false,
       false,
       true,
       R"x(Failed to speak: Generic("TTS speak error: Speak(\"busy\")"))x",
       {"voices", "set_voice fake/alice", "rate 1.0", "interrupt hi"}},
  };
  for (const Case& c : cases) {
    FakeAppHandle fresh(dir.path());
    auto script = std::make_shared<ScriptedSynthesiser::Script>();
    script->fail_listing = c.fail_listing;
    script->fail_selecting = c.fail_selecting;
    script->fail_speaking = c.fail_speaking;
    fresh.registry().manage(std::make_shared<CommandEnvTts>(std::make_unique<ScriptedSynthesiser>(script)));
    // The chosen voice is one the default listing contains, so a selection is attempted whenever
    // the listing works.
    fresh.registry().manage(
        std::make_shared<CommandEnvConfig>(std::make_unique<ConfigImpl>("/tmp/library", "fake/alice")));

    Outcome outcome = call(fresh, "speak", {{"req", {{"text", "hi"}}}});
    if (c.message) {
      ASSERT_FALSE(outcome) << c.what;
      EXPECT_EQ(outcome.error().dump(), Json({{"name", "Generic"}, {"message", *c.message}}).dump()) << c.what;
    } else {
      ASSERT_TRUE(outcome) << c.what << ": " << outcome.error().dump();
    }
    EXPECT_EQ(script->calls, c.calls) << c.what;
  }
}

TEST_F(SpeechCommands, ListVoicesFailsWithTheVoiceListingPrefix) {
  auto script = std::make_shared<ScriptedSynthesiser::Script>();
  script->fail_listing = true;
  use(std::make_unique<ScriptedSynthesiser>(script));
  Outcome outcome = call(app, "list_voices");
  ASSERT_FALSE(outcome);
  // The synthesiser's own text, Listing("down"), does not appear: list_voices replaces it with a
  // fixed message, whereas diagnose passes it on.
  EXPECT_EQ(outcome.error()["message"], std::string(kVoiceListingPrefix) + R"(Generic("Failed to get voices"))");
}

TEST_F(SpeechCommands, SpeakRejectsARequestWithoutText) {
  use(make_fake_synthesiser());
  Outcome outcome = call(app, "speak", {{"req", Json::object()}});
  ASSERT_FALSE(outcome);
  // A string, and not an object with name and message, marks this as refused arguments and not as
  // a failure while speaking.
  EXPECT_TRUE(outcome.error().is_string());
}

TEST_F(SpeechCommands, GreetInEnglishQueuesTheGreetingWithTheCurrentVoice) {
  auto script = std::make_shared<ScriptedSynthesiser::Script>();
  use(std::make_unique<ScriptedSynthesiser>(script), "fake/alice");
  Outcome outcome = call(app, "greet_in_english", {{"name", "Ann"}});
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->is_null());
  // Although fake/alice is configured, the greeting lists nothing, selects nothing and sets no
  // rate; it only queues, so it does not cut off speech already under way.
  EXPECT_EQ(script->calls, (std::vector<std::string>{"queue Hello, Ann! You've been greeted from C++!"}));

  // The synthesiser shares this script, so the change takes effect on the next command without
  // registering anything again.
  script->fail_speaking = true;
  outcome = call(app, "greet_in_english", {{"name", "Ann"}});
  ASSERT_FALSE(outcome);
  // The synthesiser's error follows the prefix directly here, without the Generic("TTS speak
  // error: ...") wrapping that speak puts around it.
  EXPECT_EQ(outcome.error()["message"], R"(Failed to speak: Speak("busy"))");
}

TEST_F(SpeechCommands, GreetInEnglishWithTheFakeWritesOneLine) {
  use(make_fake_synthesiser());
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(call(app, "greet_in_english", {{"name", "Ann"}}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "fake speech: voice default: Hello, Ann! You've been greeted from C++!\n");
}

// diagnose
TEST_F(SpeechCommands, DiagnoseReportsFeaturesAllVoicesDatabasePathAndVersion) {
  use(make_fake_synthesiser());
  Outcome outcome = call(app, "diagnose", {{"req", Json::object()}});
  ASSERT_TRUE(outcome);
  const Json& report = *outcome;
  std::vector<std::string> keys;
  for (auto it = report.begin(); it != report.end(); ++it) keys.push_back(it.key());
  // The keys are gathered in the order they appear, so this fixes their order as well as their
  // names; default_voice is present even when there is none to name.
  EXPECT_EQ(keys, (std::vector<std::string>{"tts_feature", "tts_voices", "database_path", "version", "error_messages",
                                            "default_voice"}));

  std::vector<std::string> features;
  for (auto it = report["tts_feature"].begin(); it != report["tts_feature"].end(); ++it) {
    features.push_back(it.key());
    // Only the type is checked, so the fake may change which features it claims without breaking
    // this test.
    EXPECT_TRUE(it.value().is_boolean()) << it.key();
  }
  EXPECT_EQ(features, (std::vector<std::string>{"is_speaking", "pitch", "rate", "stop", "utterance_callbacks", "voice",
                                                "get_voice", "volume"}));

  // Alex, which list_voices leaves out, comes first here: the report shows all four voices where
  // that command shows three.
  ASSERT_EQ(report["tts_voices"].size(), 4u) << "nothing is excluded here";
  EXPECT_EQ(report["tts_voices"][0]["id"], "com.apple.speech.synthesis.voice.Alex");
  EXPECT_EQ(report["database_path"], (dir.path() / "database.db").string());
  // The version is spelled out, so raising the application's version means changing this line too.
  EXPECT_EQ(report["version"], "0.38.0");
  EXPECT_EQ(report["error_messages"], Json::array());
}

TEST_F(SpeechCommands, DiagnoseTurnsProblemsIntoMessages) {
  auto script = std::make_shared<ScriptedSynthesiser::Script>();
  script->fail_listing = true;
  // A handle without a directory leaves nothing to build the database path from, which gives the
  // second problem beside the failed listing.
  FakeAppHandle homeless(std::nullopt);
  homeless.registry().manage(std::make_shared<CommandEnvTts>(std::make_unique<ScriptedSynthesiser>(script)));
  Outcome outcome = call(homeless, "diagnose", {{"req", Json::object()}});
  ASSERT_TRUE(outcome);
  EXPECT_EQ((*outcome)["tts_voices"], Json::array());
  EXPECT_EQ((*outcome)["database_path"], "");
  // Neither problem hides the other or fails the command: the listing error comes first, then the
  // directory error, and the fields they affect are left empty.
  ASSERT_EQ((*outcome)["error_messages"].size(), 2u);
  EXPECT_EQ((*outcome)["error_messages"][0], std::string(kVoiceListingPrefix) + R"(Listing("down"))");
  EXPECT_TRUE((*outcome)["error_messages"][1].get<std::string>().starts_with(kConfigDirPrefix));
}

// The voice list may take seconds (a first start starts the service and lists
// anew): the commands that report it must not hold the calling thread, which
// is the window's, while it comes.
TEST_F(SpeechCommands, VoiceReportsAnswerLaterWithoutHoldingTheCaller) {
  // The other tests use call(), which hands back a finished outcome. Dispatching with a callback
  // is what makes it visible whether the answer comes later.
  const Dispatcher dispatcher = make_application_dispatcher();
  auto script = std::make_shared<ScriptedSynthesiser::Script>();
  use(std::make_unique<ScriptedSynthesiser>(script));
  for (const char* command : {"diagnose", "list_voices"}) {
    SCOPED_TRACE(command);
    // A promise can be fulfilled only once, so each command gets a new one.
    std::promise<void> service_ready;
    // Set before the dispatch, so the listing finds it in place whichever thread it runs on.
    script->listing_held = service_ready.get_future().share();

    // The callback shares ownership of the promise, so an answer arriving after a failed assertion
    // has ended the test still has a live promise to write to.
    auto answer = std::make_shared<std::promise<Outcome>>();
    auto answered = answer->get_future();
    ASSERT_TRUE(dispatcher.dispatch(Invocation{command, {{"req", Json::object()}}, &app, nullptr},
                                    [answer](Outcome outcome) { answer->set_value(std::move(outcome)); }));
    // Had the listing run on this thread, dispatch would have been held for the full two seconds
    // of the scripted wait and the answer would be ready by now. Still waiting after 50 ms shows
    // that the caller got control back first.
    EXPECT_EQ(answered.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "answered before the voices were listed";

    service_ready.set_value();
    // Ten seconds is only an upper bound for a slow machine; the wait ends as soon as the answer
    // arrives.
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    Outcome outcome = answered.get();
    ASSERT_TRUE(outcome) << outcome.error().dump();
    // The same list goes by a different key in each command. The conversion to std::string makes
    // the comparison one of text and not of pointers.
    const Json& voices = std::string(command) == "diagnose" ? (*outcome)["tts_voices"] : (*outcome)["voices"];
    EXPECT_FALSE(voices.empty());
  }
}

TEST(ExcludedVoices, AreTheTwentyFourNoveltyVoicesMatchedExactly) {
  int excluded = 0;
  for (const char* name :
       {"Agnes",   "Albert",   "Alex",     "BadNews",  "Bahh",     "Bells",      "Boing",   "Bruce",
        "Bubbles", "Cellos",   "Deranged", "Fred",     "GoodNews", "Hysterical", "Junior",  "Kathy",
        "Organ",   "Princess", "Ralph",    "Trinoids", "Vicki",    "Victoria",   "Whisper", "Zarvox"}) {
    // The bool adds 1 for a match and 0 otherwise, so the total reaches 24 only if each name in
    // the list is excluded.
    excluded += tts::is_excluded_voice(std::string("com.apple.speech.synthesis.voice.") + name);
  }
  EXPECT_EQ(excluded, 24);
  // Near misses: a lower-case name, a trailing space, the name without its prefix, and a voice
  // with the same prefix that is not on the list. Matching on case-folded text, or on part of the
  // id, would let one of the first three through.
  for (const char* id : {"com.apple.speech.synthesis.voice.alex", "com.apple.speech.synthesis.voice.Alex ", "Alex",
                         "com.apple.speech.synthesis.voice.Samantha"}) {
    EXPECT_FALSE(tts::is_excluded_voice(id)) << id;
  }
}

}  // namespace
}  // namespace quillora
