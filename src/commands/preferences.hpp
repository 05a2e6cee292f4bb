// load_preferences and save_preferences: the learner's preferences file.
#pragma once

#include "commands/dispatcher.hpp"
#include "domain/settings/preferences.hpp"

namespace quillora {

struct SavePreferencesRequest {
  Preferences preferences;
  static std::expected<SavePreferencesRequest, std::string> from_json(const Json& value);
};

struct SetZoomRequest {
  double zoom;
  static std::expected<SetZoomRequest, std::string> from_json(const Json& value);
};

// {"preferences": {...}} as stored, or the defaults when the file is missing or bad.
CommandResult<> load_preferences(AppHandle& handle);
// Writes the file whole; {} once written. A refused request writes nothing.
CommandResult<> save_preferences(AppHandle& handle, const SavePreferencesRequest& req);
// Scales the main window's page at once (the page saves the zoom itself with
// save_preferences); null, also where there is no window.
CommandResult<> set_zoom(AppHandle& handle, const SetZoomRequest& req);

}  // namespace quillora
