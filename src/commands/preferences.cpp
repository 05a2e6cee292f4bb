/*
 * Loads and saves the preferences file and applies a zoom to the window. Loading and saving work
 * out the path from the configuration directory on each call and keep no copy in between, while
 * set_zoom touches only the window and writes nothing.
 */
#include "commands/preferences.hpp"

#include "base/utf8.hpp"

namespace quillora {

std::expected<SavePreferencesRequest, std::string> SavePreferencesRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct SavePreferencesRequest");
  auto preferences = reader.record<Preferences>("preferences");
  if (reader.error()) return std::unexpected(*reader.error());
  return SavePreferencesRequest{preferences};
}

std::expected<SetZoomRequest, std::string> SetZoomRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct SetZoomRequest");
  auto zoom = reader.required<double>("zoom");
  if (reader.error()) return std::unexpected(*reader.error());
  // The request keeps the value zoom_step returns, not the number that was sent, so set_zoom sees
  // only zooms that passed through it.
  auto step = zoom_step(zoom);
  if (!step) return std::unexpected(step.error());
  return SetZoomRequest{*step};
}

CommandResult<> load_preferences(AppHandle& handle) {
  auto dir = handle.app_config_dir();
  if (!dir) return std::unexpected(CommandError::shell(dir.error()));
  Json out = Json::object();
  out["preferences"] = Preferences::read_from_file_or_default(preferences_file_in(*dir)).to_json();
  return out;
}

CommandResult<> save_preferences(AppHandle& handle, const SavePreferencesRequest& req) {
  auto dir = handle.app_config_dir();
  if (!dir) return std::unexpected(CommandError::shell(dir.error()));
  std::filesystem::path path = preferences_file_in(*dir);
  if (auto written = req.preferences.write_to_file(path); !written) {
    // The path goes into a message for the page, so one that is not valid UTF-8 is shown as None
    // instead of its raw bytes.
    std::string shown = is_valid_utf8(path.string()) ? debug_quote(path.string()) : "None";
    return std::unexpected(
        CommandError::generic("failed to save preferences into " + shown + ": " + written.error().debug()));
  }
  return Json::object();
}

CommandResult<> set_zoom(AppHandle& handle, const SetZoomRequest& req) {
  if (auto window = handle.get_webview_window("main")) window->set_zoom(req.zoom);
  return nullptr;
}

}  // namespace quillora
