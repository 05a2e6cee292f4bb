// The learner's preferences, kept in preferences.json beside the settings:
// the listening speed, the daily goal, pauses between phrases and repeats,
// the page's zoom and its colour theme.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/json.hpp"

namespace quillora {

// The preferences file's name in the configuration directory.
inline constexpr std::string_view kPreferencesFileName = "preferences.json";

inline std::filesystem::path preferences_file_in(const std::filesystem::path& config_dir) {
  return config_dir / kPreferencesFileName;
}

// The interface's colours: the desktop's choice, or always light or dark.
enum class Theme { System, Light, Dark };

// The page's zoom: 1.0 is as designed, in tenths from 0.5 to 2.0.
inline constexpr double kDefaultZoom = 1.0;

// The zoom on its step, or a message naming the key when it is none.
std::expected<double, std::string> zoom_step(double zoom);

struct Preferences {
  // One of 0.5, 0.6 ... 1.0; 1.0 plays a sentence as recorded.
  double playback_rate = 1.0;
  // Sentences to finish a day, 1 to 500.
  int daily_goal = 20;
  // Whether sentences are played with a pause between phrases.
  bool phrase_pauses = false;
  // How many times each playback plays the sentence, 1 to 3.
  int repeat_count = 1;
  // One of 0.5, 0.6 ... 2.0.
  double zoom = kDefaultZoom;
  Theme theme = Theme::System;

  // The file's shape: {"playback_rate": 1.0, "daily_goal": 20}, each key
  // optional with its default, and "phrase_pauses" (true), "repeat_count"
  // (2 or 3), "zoom" (0.5 to 2.0) and "theme" ("light" or "dark") present
  // only when not at their defaults, so that a file with the defaults keeps
  // the two keys it has always had. A value out of range refuses the whole
  // file.
  static std::expected<Preferences, std::string> from_file_json(const Json& value);
  std::string to_file_text() const;

  // A request's shape: the file's keys, the first two required.
  static std::expected<Preferences, std::string> from_json(const Json& value);
  // The answer's shape: {"playbackRate": 1.0, "dailyGoal": 20, "zoom": 1.0,
  // "theme": "system"}, with "phrasePauses" and "repeatCount" when not at
  // their defaults.
  Json to_json() const;

  static Result<Preferences> read_from_file(const std::filesystem::path& path);
  // A missing, unreadable or invalid file gives the defaults and one line on
  // standard error.
  static Preferences read_from_file_or_default(const std::filesystem::path& path);
  // Replaces the file whole, creating the configuration directory if needed.
  Result<> write_to_file(const std::filesystem::path& path) const;

  bool operator==(const Preferences&) const = default;
};

}  // namespace quillora
