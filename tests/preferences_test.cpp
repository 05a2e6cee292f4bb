// The preferences file beside the settings and its two commands: the file
// written whole and read back, the defaults (with one line on standard error)
// for a missing or bad file, and the commands as the page reaches them
// through the devhost.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "domain/settings/preferences.hpp"
#include "support/devhost_process.hpp"
#include "support/file_size_limit.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::config_dir_of;
using testing::DevhostProcess;
using testing::kQuietFlags;
using testing::TempDir;

// Checks how preferences survive the trip to disk and back, first by calling Preferences directly
// on files in a temporary directory, then by posting commands to a devhost process started on a
// temporary home. Both halves compare exact file text as well as parsed values, so key order,
// indentation and left-out defaults are all pinned. Two spellings are in play: snake_case in the
// file and in save requests, camelCase in what load_preferences answers. A failed read shows up as
// default values plus one line on standard error, and counting newlines is how both halves measure
// that.
std::size_t count_lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST(PreferencesFile, IsWrittenInSnakeCaseAndReadBack) {
  TempDir dir;
  auto path = dir / "preferences.json";
  // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // comma in {0.7, 35} would otherwise split the macro argument in two.
  ASSERT_TRUE((Preferences{0.7, 35}.write_to_file(path)));
  // The text ends at the closing brace with no final newline, and zoom and theme are absent
  // because they still hold their defaults.
  EXPECT_EQ(*read_whole_file(path), "{\n  \"playback_rate\": 0.7,\n  \"daily_goal\": 35\n}");
  auto read = Preferences::read_from_file(path);
  ASSERT_TRUE(read) << read.error().debug();
  EXPECT_EQ(*read, (Preferences{0.7, 35}));
}

TEST(PreferencesFile, KeepsTheListeningAidsOnlyWhenNotAtTheirDefaults) {
  TempDir dir;
  auto path = dir / "preferences.json";
  // Positional values depend on the member order: the third and fourth are phrase_pauses and
  // repeat_count, so zoom and theme keep their defaults. A member inserted before them would
  // change what these braces mean.
  Preferences aids{0.7, 35, true, 3};
  ASSERT_TRUE(aids.write_to_file(path));
  EXPECT_EQ(
      *read_whole_file(path),
      "{\n  \"playback_rate\": 0.7,\n  \"daily_goal\": 35,\n  \"phrase_pauses\": true,\n  \"repeat_count\": 3\n}");
  EXPECT_EQ(Preferences::read_from_file(path).value(), aids);
  // The two forms leave out different things: to_json() writes zoom and theme even at 1.0 and
  // system, while the file drops them. The listening aids are dropped from both when at their
  // defaults.
  EXPECT_EQ(aids.to_json().dump(),
            R"({"playbackRate":0.7,"dailyGoal":35,"zoom":1.0,"theme":"system","phrasePauses":true,"repeatCount":3})");
  // Passing false and 1 explicitly gives the same text as leaving them out, so omission depends on
  // the value and not on whether it was set.
  EXPECT_EQ((Preferences{0.7, 35, false, 1}).to_json().dump(),
            R"({"playbackRate":0.7,"dailyGoal":35,"zoom":1.0,"theme":"system"})");
}

TEST(PreferencesFile, ReadingRules) {
  struct Case {
    const char* name;
    const char* text;                     // nullptr: no file
    std::optional<Preferences> expected;  // nothing: the defaults and one line on standard error
  } cases[] = {
      {"both keys", R"({"playback_rate": 0.5, "daily_goal": 500})", Preferences{0.5, 500}},
      {"only the speed", R"({"playback_rate": 0.8})", Preferences{0.8, 20}},
      {"only the goal", R"({"daily_goal": 1})", Preferences{1.0, 1}},
      {"no keys", "{}", Preferences{}},
      {"an unknown key is ignored", R"({"daily_goal": 7, "colour": "dark"})", Preferences{1.0, 7}},
      {"zoom and theme", R"({"zoom": 1.5, "theme": "dark"})", Preferences{.zoom = 1.5, .theme = Theme::Dark}},
      {"the smallest zoom, light", R"({"zoom": 0.5, "theme": "light"})",
       Preferences{.zoom = 0.5, .theme = Theme::Light}},
      {"the largest zoom, an integer", R"({"zoom": 2})", Preferences{.zoom = 2.0}},
      {"the system's theme named", R"({"theme": "system"})", Preferences{}},
      {"a speed within 0.001 of a step is that step", R"({"playback_rate": 0.6009})", Preferences{0.6, 20}},
      {"an integer speed", R"({"playback_rate": 1})", Preferences{1.0, 20}},
      {"missing file", nullptr, std::nullopt},
      {"empty file", "", std::nullopt},
      {"not JSON", R"({"playback_rate": )", std::nullopt},
      {"not an object", "[0.5]", std::nullopt},
      {"speed below 0.5", R"({"playback_rate": 0.4})", std::nullopt},
      {"speed above 1.0", R"({"playback_rate": 1.1})", std::nullopt},
      {"speed between steps", R"({"playback_rate": 0.75})", std::nullopt},
      {"speed not a number", R"({"playback_rate": "slow"})", std::nullopt},
      {"goal 0", R"({"daily_goal": 0})", std::nullopt},
      {"goal 501", R"({"daily_goal": 501})", std::nullopt},
      {"goal not an integer", R"({"daily_goal": 20.5})", std::nullopt},
      {"a good speed beside a bad goal", R"({"playback_rate": 0.5, "daily_goal": -3})", std::nullopt},
      {"zoom below 0.5", R"({"zoom": 0.4})", std::nullopt},
      {"zoom above 2.0", R"({"zoom": 2.1})", std::nullopt},
      {"zoom between steps", R"({"zoom": 1.25})", std::nullopt},
      {"an unknown theme", R"({"theme": "blue"})", std::nullopt},
      {"a theme that is not text", R"({"theme": 1})", std::nullopt},
      {"pauses and repeats", R"({"phrase_pauses": true, "repeat_count": 2})", Preferences{1.0, 20, true, 2}},
      {"pauses off, written out", R"({"phrase_pauses": false, "repeat_count": 1})", Preferences{}},
      {"pauses not a boolean", R"({"phrase_pauses": 1})", std::nullopt},
      {"repeat count 0", R"({"repeat_count": 0})", std::nullopt},
      {"repeat count 4", R"({"repeat_count": 4})", std::nullopt},
  };
  // Rows that expect the plain defaults still differ in kind: "{}" must yield them silently, while
  // "[0.5]" must yield the same values with a complaint. That is why the expected value is
  // optional and not simply a Preferences.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each row keeps the file of one row from being found by the next, which
    // the missing-file row depends on.
    TempDir dir;
    auto path = dir / "preferences.json";
    // An empty string is not a null pointer, so the empty-file row does write a file of zero
    // bytes; only nullptr skips the write.
    if (c.text) {
      ASSERT_TRUE(write_whole_file(path, c.text));
    }
    ::testing::internal::CaptureStderr();
    // The capture opens after the file is written, so only what the read itself prints is counted.
    Preferences read = Preferences::read_from_file_or_default(path);
    std::string err = ::testing::internal::GetCapturedStderr();
    // One bad key discards the whole file: with a speed of 0.5 beside a goal of -3, the result is
    // speed 1.0 and goal 20, not the good half kept.
    EXPECT_EQ(read, c.expected.value_or(Preferences{}));
    if (c.expected) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(count_lines(err), 1u) << err;
      // Only the start and the end of the line are fixed. The reason in between differs from row
      // to row and is left open.
      EXPECT_TRUE(err.starts_with("failed to read the preferences from \"" + path.string() + "\" because ")) << err;
      EXPECT_TRUE(err.ends_with(". using default\n")) << err;
    }
  }
}

TEST(PreferencesFile, ZoomAndThemeAreWrittenOnlyWhenTheyAreNotTheDefaults) {
  TempDir dir;
  auto path = dir / "preferences.json";
  const Preferences chosen{.playback_rate = 0.7, .daily_goal = 35, .zoom = 1.3, .theme = Theme::Dark};
  ASSERT_TRUE(chosen.write_to_file(path));
  EXPECT_EQ(*read_whole_file(path),
            "{\n  \"playback_rate\": 0.7,\n  \"daily_goal\": 35,\n  \"zoom\": 1.3,\n  \"theme\": \"dark\"\n}");
  EXPECT_EQ(*Preferences::read_from_file(path), chosen);
  // Writing over the earlier file must drop its zoom and theme lines, which shows that a write
  // replaces the content and does not merge into it.
  ASSERT_TRUE((Preferences{.playback_rate = 0.7, .daily_goal = 35}.write_to_file(path)));
  EXPECT_EQ(*read_whole_file(path), "{\n  \"playback_rate\": 0.7,\n  \"daily_goal\": 35\n}");
}

TEST(PreferencesFile, AWriteThatFailsHalfWayLeavesThePreviousFileWhole) {
  TempDir dir;
  auto path = dir / "preferences.json";
  ASSERT_TRUE((Preferences{0.9, 40}.write_to_file(path)));
  const std::string kept = *read_whole_file(path);
  // Declared outside the block so that the outcome outlives the size limit, whose scope covers
  // just the one write.
  Result<> written;
  {
    testing::FileSizeLimit limit(10);  // shorter than any preferences text
    // Both values differ from the 0.9 and 40 already on disk, so any part of the new text reaching
    // the file would show in the comparison below.
    written = Preferences{0.5, 200}.write_to_file(path);
  }
  ASSERT_FALSE(written);
  EXPECT_EQ(*read_whole_file(path), kept);
  // Listing the directory catches a leftover temporary file whatever its name. The iteration order
  // is unspecified, but with a single expected entry no sorting is needed.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"preferences.json"}) << "no partial file is left behind";
}

// GoogleTest builds a new fixture object for each test, so each one starts its own process on its
// own empty home and no saved file carries over.
class PreferencesCommands : public ::testing::Test {
 protected:
  TempDir home;
  // Must stay below home: members are built in declaration order and this one needs home.path().
  // Destruction runs in reverse, so the process object goes before the directory it was given.
  DevhostProcess host = DevhostProcess::start(kQuietFlags, home.path());
  // Only a path is worked out here; the load test below relies on the file not existing until a
  // save writes it.
  std::filesystem::path file = config_dir_of(home.path()) / "preferences.json";

  // Passes the keys through unchecked, so tests can send values out of range or leave a field out.
  static Json save_request(const Json& preferences) { return Json{{"req", {{"preferences", preferences}}}}; }
};

TEST_F(PreferencesCommands, LoadWithoutAFileGivesTheDefaultsAndOneLine) {
  // The process may already have written to standard error while starting, so the test counts from
  // this baseline and not from zero.
  std::size_t lines_before = count_lines(host.stderr_text());
  auto loaded = host.post("load_preferences", Json{{"req", Json::object()}});
  EXPECT_EQ(loaded.status, 200);
  EXPECT_EQ(loaded.body, R"({"preferences":{"playbackRate":1.0,"dailyGoal":20,"zoom":1.0,"theme":"system"}})");
  std::string err = host.stderr_text();
  EXPECT_EQ(count_lines(err), lines_before + 1) << err;
  EXPECT_NE(err.find("failed to read the preferences from \"" + file.string() + "\""), std::string::npos) << err;
  // Answering with the defaults must not write them to disk.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PreferencesCommands, SavedPreferencesAreWhatLoadReturns) {
  // A second save replaces the first.
  for (const Json& sent :
       {Json{{"playback_rate", 0.6}, {"daily_goal", 45}}, Json{{"playback_rate", 0.8}, {"daily_goal", 3}}}) {
    SCOPED_TRACE(sent.dump());
    auto saved = host.post("save_preferences", save_request(sent));
    EXPECT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(saved.json(), Json::object());
    // Sent without a "req" member, unlike the load above, and expected to answer just the same.
    auto loaded = host.post("load_preferences", Json::object());
    EXPECT_EQ(loaded.status, 200);
    EXPECT_EQ(loaded.json()["preferences"]["playbackRate"], sent["playback_rate"]);
    EXPECT_EQ(loaded.json()["preferences"]["dailyGoal"], sent["daily_goal"]);
  }
  // Only the second save remains after the loop; the 0.6 and 45 of the first are gone.
  EXPECT_EQ(*read_whole_file(file), "{\n  \"playback_rate\": 0.8,\n  \"daily_goal\": 3\n}");
}

TEST_F(PreferencesCommands, ZoomAndThemeAreSavedAndLoaded) {
  auto saved = host.post("save_preferences",
                         save_request({{"playback_rate", 0.9}, {"daily_goal", 20}, {"zoom", 1.7}, {"theme", "light"}}));
  EXPECT_EQ(saved.status, 200) << saved.body;
  auto loaded = host.post("load_preferences", Json::object());
  EXPECT_EQ(loaded.body, R"({"preferences":{"playbackRate":0.9,"dailyGoal":20,"zoom":1.7,"theme":"light"}})");
  // Left out, they are the defaults again.
  ASSERT_EQ(host.post("save_preferences", save_request({{"playback_rate", 0.9}, {"daily_goal", 20}})).status, 200);
  // The second save named neither zoom nor theme, so the 1.7 and light stored before must not
  // linger: a save starts from the defaults and not from the existing file.
  loaded = host.post("load_preferences", Json::object());
  EXPECT_EQ(loaded.json()["preferences"]["zoom"], 1.0);
  EXPECT_EQ(loaded.json()["preferences"]["theme"], "system");
}

TEST_F(PreferencesCommands, SetZoomAnswersNullWithoutAWindowAndRefusesAZoomOffItsSteps) {
  auto set = host.post("set_zoom", Json{{"req", {{"zoom", 1.2}}}});
  EXPECT_EQ(set.status, 200);
  EXPECT_EQ(set.body, "null");
  // 2.5 is a whole number of tenths, so it is the upper bound of 2.0 that refuses it.
  auto refused = host.post("set_zoom", Json{{"req", {{"zoom", 2.5}}}});
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.json(), Json("invalid args `req` for command `set_zoom`: invalid `zoom`: expected a zoom from 0.5 "
                                 "to 2.0 in steps of 0.1, got 2.5"));
  EXPECT_FALSE(std::filesystem::exists(file)) << "setting the zoom saves nothing";
}

TEST_F(PreferencesCommands, AnInvalidSaveIsRefusedAndWritesNothing) {
  // A valid file is put in place first, so that a refused save can be shown to leave its content
  // alone and not merely to create nothing.
  ASSERT_EQ(host.post("save_preferences", save_request({{"playback_rate", 0.7}, {"daily_goal", 30}})).status, 200);
  const std::string kept = *read_whole_file(file);
  const std::string prefix = "invalid args `req` for command `save_preferences`: ";
  // Each message is only the part after the shared prefix. An out-of-range value is reported with
  // its field name, while a value of the wrong type, such as "fast", is reported by type alone
  // without naming the field.
  struct Case {
    Json preferences;
    std::string message;
  } cases[] = {
      {{{"playback_rate", 0.4}, {"daily_goal", 30}},
       "invalid `playback_rate`: expected one of 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, got 0.4"},
      {{{"playback_rate", 1.5}, {"daily_goal", 30}},
       "invalid `playback_rate`: expected one of 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, got 1.5"},
      {{{"playback_rate", 0.65}, {"daily_goal", 30}},
       "invalid `playback_rate`: expected one of 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, got 0.65"},
      {{{"playback_rate", 0.7}, {"daily_goal", 0}}, "invalid `daily_goal`: expected a daily goal from 1 to 500, got 0"},
      {{{"playback_rate", 0.7}, {"daily_goal", 501}},
       "invalid `daily_goal`: expected a daily goal from 1 to 500, got 501"},
      {{{"playback_rate", 0.7}}, "missing field `daily_goal`"},
      {{{"playback_rate", 0.7}, {"daily_goal", 30}, {"zoom", 0.3}},
       "invalid `zoom`: expected a zoom from 0.5 to 2.0 in steps of 0.1, got 0.3"},
      {{{"playback_rate", 0.7}, {"daily_goal", 30}, {"theme", "sepia"}},
       "invalid `theme`: expected one of system, light, dark, got \"sepia\""},
      {{{"playback_rate", "fast"}, {"daily_goal", 30}}, "invalid type: string \"fast\", expected f64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preferences.dump());
    auto refused = host.post("save_preferences", save_request(c.preferences));
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.json(), Json(prefix + c.message));
    // Compared after each row and not once at the end, so the trace names the request that changed
    // the file.
    EXPECT_EQ(*read_whole_file(file), kept);
  }
}

TEST_F(PreferencesCommands, AFailedWriteIsAnError) {
  std::filesystem::create_directories(file);  // a directory where the file should go
  auto saved = host.post("save_preferences", save_request({{"playback_rate", 0.7}, {"daily_goal", 30}}));
  // The status is 400 as for bad arguments, but the body tells the two apart: here it is an object
  // with name and message, there a plain string.
  EXPECT_EQ(saved.status, 400);
  EXPECT_EQ(saved.json()["name"], "Generic");
  // The match stops at "Io(" so that the system's own wording of the failure may vary.
  EXPECT_TRUE(saved.json()["message"].get<std::string>().starts_with("failed to save preferences into \"" +
                                                                     file.string() + "\": Io("))
      << saved.body;
}

}  // namespace
}  // namespace quillora
