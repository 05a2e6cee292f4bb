// The learner's preferences, kept in preferences.json beside the settings:
// the listening speed, the daily goal, the page's zoom and its colour theme.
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
  // One of 0.5, 0.6 ... 2.0.
  double zoom = kDefaultZoom;
  Theme theme = Theme::System;

  // The file's shape: {"playback_rate": 1.0, "daily_goal": 20, "zoom": 1.0,
  // "theme": "system"}, each key optional with its default. A value out of
  // range refuses the whole file. The zoom and the theme are written only
  // when they are not the defaults, so a file with the defaults keeps the
  // two keys it has always had.
  static std::expected<Preferences, std::string> from_file_json(const Json& value);
  std::string to_file_text() const;

  // A request's shape: the file's keys, the speed and the goal required.
  static std::expected<Preferences, std::string> from_json(const Json& value);
  // The answer's shape: {"playbackRate": 1.0, "dailyGoal": 20, "zoom": 1.0,
  // "theme": "system"}.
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
