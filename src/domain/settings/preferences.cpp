/*
 * Turns preferences into JSON and back, for the preferences file and for requests and answers.
 * Both readers share one decode, which reads the fields through a RecordReader, stops on its
 * error, and then stores each checked value, some of them snapped to their step. The writers leave
 * out certain fields at their defaults, and the decode fills those in again. Reading from a path
 * goes through text, JSON and decode in turn, and the variant with a fallback turns a failure at
 * any of these stages into default preferences.
 */
#include "domain/settings/preferences.hpp"

#include <cmath>
#include <optional>

#include "base/files.hpp"
#include "base/standard_error.hpp"
#include "domain/settings/config.hpp"
#include "domain/settings/playback_rate.hpp"

namespace quillora {

namespace {

constexpr int kFewestDailyGoal = 1;
constexpr int kMostDailyGoal = 500;
// The speed steps are tenths from 0.5 to 1.0; a stored value within this of
// one is that step.
constexpr double kStepTolerance = 0.001;

constexpr std::string_view kDailyGoalKey = "daily_goal";
constexpr std::string_view kZoomKey = "zoom";
constexpr std::string_view kThemeKey = "theme";
constexpr std::string_view kPhrasePausesKey = "phrase_pauses";

constexpr double kSmallestZoom = 0.5;
constexpr double kLargestZoom = 2.0;

struct ThemeName {
  Theme theme;
  std::string_view name;
};
constexpr ThemeName kThemeNames[] = {{Theme::System, "system"}, {Theme::Light, "light"}, {Theme::Dark, "dark"}};

std::string_view theme_name(Theme theme) {
  for (const auto& entry : kThemeNames) {
    if (entry.theme == theme) return entry.name;
  }
  // Reached only by a value without an entry in the table, such as an enumerator added to Theme
  // but not to kThemeNames.
  return "system";
}

// The comparison is exact, so "Light" with a capital is refused rather than read as light.
std::expected<Theme, std::string> theme_named(const std::string& name) {
  for (const auto& entry : kThemeNames) {
    if (entry.name == name) return entry.theme;
  }
  return std::unexpected("invalid `" + std::string(kThemeKey) + "`: expected one of system, light, dark, got " +
                         Json(name).dump());
}

}  // namespace

std::expected<double, std::string> zoom_step(double zoom) {
  // Finds the nearest tenth: 1.1004 rounds to 11 tenths and is stored as 1.1, being 0.0004 away,
  // while 1.25 rounds to 13 tenths, is 0.05 away from 1.3, and is refused.
  double tenths = std::round(zoom * 10.0);
  // The bounds are widened by the tolerance too, so that 0.4995 still reaches the step 0.5 and
  // 2.0005 the step 2.0.
  if (zoom >= kSmallestZoom - kStepTolerance && zoom <= kLargestZoom + kStepTolerance &&
      std::fabs(zoom - tenths / 10.0) <= kStepTolerance) {
    return tenths / 10.0;
  }
  return std::unexpected("invalid `" + std::string(kZoomKey) +
                         "`: expected a zoom from 0.5 to 2.0 in steps of 0.1, got " + Json(zoom).dump());
}

namespace {

std::expected<double, std::string> playback_rate_step(double rate) {
  // The range is not widened here as it is in zoom_step: 0.9996 becomes 1.0, but 1.0004 is
  // refused. The range check's own message is dropped in favour of the one below, which lists the
  // steps.
  auto in_range = playback_rate_in_range(rate);
  double tenths = std::round(rate * 10.0);
  if (in_range && std::fabs(rate - tenths / 10.0) <= kStepTolerance) return tenths / 10.0;
  return std::unexpected("invalid `" + std::string(kPlaybackRateKey) +
                         "`: expected one of 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, got " + Json(rate).dump());
}

std::expected<int, std::string> daily_goal_in_range(int goal) {
  if (goal >= kFewestDailyGoal && goal <= kMostDailyGoal) return goal;
  return std::unexpected("invalid `" + std::string(kDailyGoalKey) + "`: expected a daily goal from 1 to 500, got " +
                         std::to_string(goal));
}

// Stores a value read from the file in `field` once `check` accepts it (and
// gives its stored form); nothing when the key was absent, the check's
// message when it refuses the value.
template <class Value, class Check, class Field>
std::optional<std::unexpected<std::string>> store_checked(const std::optional<Value>& read, Check check, Field& field) {
  if (!read) return std::nullopt;
  auto checked = check(*read);
  if (!checked) return std::unexpected(checked.error());
  field = *checked;
  return std::nullopt;
}

// Reads the fields; a missing key keeps its default unless the keys are
// required. The listening aids (pauses, repeats) are optional either way.
std::expected<Preferences, std::string> decode(const Json& value, bool keys_required) {
  RecordReader reader(value, "struct Preferences");
  Preferences preferences;
  std::optional<double> rate;
  std::optional<int> goal;
  // Both branches fill the same optionals, so the storing below is the same for the file and for
  // requests.
  if (keys_required) {
    rate = reader.required<double>(kPlaybackRateKey);
    goal = reader.required<int>(kDailyGoalKey);
  } else {
    rate = reader.optional<double>(kPlaybackRateKey);
    goal = reader.optional<int>(kDailyGoalKey);
  }
  std::optional<double> zoom = reader.optional<double>(kZoomKey);
  std::optional<std::string> theme = reader.optional<std::string>(kThemeKey);
  auto phrase_pauses = reader.optional<bool>(kPhrasePausesKey);
  auto repeats = reader.optional<int>(kRepeatCountKey);
  // Tested after all the reads and before any value is used, so that a field the reader refused
  // does not pass for an absent one and keep its default.
  if (reader.error()) return std::unexpected(*reader.error());
  preferences.phrase_pauses = phrase_pauses.value_or(false);
  // The checks stop at the first refusal, so the message names one key even when several values
  // are bad. The partly filled record is local and is never handed out in that case.
  if (auto failed = store_checked(repeats, repeat_count_in_range, preferences.repeat_count)) return *failed;
  if (auto failed = store_checked(rate, playback_rate_step, preferences.playback_rate)) return *failed;
  if (auto failed = store_checked(goal, daily_goal_in_range, preferences.daily_goal)) return *failed;
  if (auto failed = store_checked(zoom, zoom_step, preferences.zoom)) return *failed;
  if (auto failed = store_checked(theme, theme_named, preferences.theme)) return *failed;
  return preferences;
}

}  // namespace

std::expected<Preferences, std::string> Preferences::from_file_json(const Json& value) { return decode(value, false); }

std::string Preferences::to_file_text() const {
  Json out = Json::object();
  out[kPlaybackRateKey] = playback_rate;
  out[kDailyGoalKey] = daily_goal;
  // A zoom that zoom_step snapped to its default is exactly 10.0 / 10.0, so this plain comparison
  // of doubles recognises it.
  if (zoom != kDefaultZoom) out[kZoomKey] = zoom;
  if (theme != Theme::System) out[kThemeKey] = theme_name(theme);
  // The listening aids are written only when changed, so a file with them at
  // their defaults reads exactly as before they existed.
  if (phrase_pauses) out[kPhrasePausesKey] = true;
  if (repeat_count != 1) out[kRepeatCountKey] = repeat_count;
  return out.dump(2);
}

std::expected<Preferences, std::string> Preferences::from_json(const Json& value) { return decode(value, true); }

Json Preferences::to_json() const {
  Json out = Json::object();
  // The answer's keys are spelled differently from those decode reads, so this object does not
  // serve as input for from_json. A new preference needs its key added in both spellings.
  out["playbackRate"] = playback_rate;
  out["dailyGoal"] = daily_goal;
  out["zoom"] = zoom;
  out["theme"] = theme_name(theme);
  if (phrase_pauses) out["phrasePauses"] = true;
  if (repeat_count != 1) out["repeatCount"] = repeat_count;
  return out;
}

Result<Preferences> Preferences::read_from_file(const std::filesystem::path& path) {
  auto text = read_whole_file(path);
  if (!text) return std::unexpected(text.error());
  // With exceptions turned off, a syntax error gives a discarded value instead of a throw, and
  // that has to be caught before decode sees it.
  Json value = Json::parse(*text, nullptr, false);
  if (value.is_discarded()) return std::unexpected(Error::json(debug_quote("not a JSON document")));
  auto preferences = from_file_json(value);
  if (!preferences) return std::unexpected(Error::json(debug_quote(preferences.error())));
  return *preferences;
}

Preferences Preferences::read_from_file_or_default(const std::filesystem::path& path) {
  auto preferences = read_from_file(path);
  if (preferences) return *preferences;
  // The defaults are only returned, not written back, so the file that could not be read stays as
  // it is for the learner to mend.
  write_to_stderr("failed to read the preferences from " + debug_quote(path.string()) + " because " +
                  preferences.error().debug() + ". using default\n");
  return Preferences{};
}

Result<> Preferences::write_to_file(const std::filesystem::path& path) const {
  return write_config_dir_file(path, to_file_text());
}

}  // namespace quillora
