/*
 * Answers the application handle for a host without a window. One flag governs both folders: when
 * it is off, each lookup fails before the shared resolver is called. Callers must accept a null
 * window, while menus are real but inert objects.
 */
#include "hosts/devhost/app.hpp"

#include "base/dirs.hpp"

namespace quillora::devhost {

namespace {
class UnshownMenu final : public PopupMenu {};
}  // namespace

std::expected<std::filesystem::path, ShellError> DevhostApp::app_config_dir() const {
  if (!has_config_dir_) return std::unexpected(unknown_config_dir_error());
  return resolve_app_config_dir();
}

std::optional<std::filesystem::path> DevhostApp::app_data_dir() const {
  if (!has_config_dir_) return std::nullopt;
  return resolve_app_data_dir();
}

std::shared_ptr<Window> DevhostApp::get_webview_window(std::string_view) { return nullptr; }

std::shared_ptr<PopupMenu> DevhostApp::create_menu(const std::vector<std::string>&) {
  return std::make_shared<UnshownMenu>();
}

}  // namespace quillora::devhost
