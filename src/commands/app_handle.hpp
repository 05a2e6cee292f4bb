// What commands may reach of the window shell: path resolution, the web-view
// windows, popup menus, the shared values and the async runtime. The GTK
// application and the devhost each provide one.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/shell_error.hpp"

namespace quillora {

class Registry;
class Runtime;

// A menu built by the shell, shown with Window::popup_menu.
class PopupMenu {
 public:
  virtual ~PopupMenu() = default;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  // False also when the state cannot be read.
  virtual bool is_devtools_open() = 0;
  virtual void open_devtools() = 0;
  virtual void close_devtools() = 0;
  // Pops the menu up over this window at the mouse position.
  virtual void popup_menu(PopupMenu& menu) = 0;
  // Scales the page, 1.0 being as designed.
  virtual void set_zoom(double zoom) = 0;
};

class AppHandle {
 public:
  virtual ~AppHandle() = default;
  // The per-user configuration directory of the application identifier.
  virtual std::expected<std::filesystem::path, ShellError> app_config_dir() const = 0;
  // The per-user data directory of the application identifier, where the
  // study log's backups go; nothing when there is none (the default).
  virtual std::optional<std::filesystem::path> app_data_dir() const { return std::nullopt; }
  // The web-view window with this label, or nullptr.
  virtual std::shared_ptr<Window> get_webview_window(std::string_view label) = 0;
  // A menu of plain enabled items with these texts, in order.
  virtual std::shared_ptr<PopupMenu> create_menu(const std::vector<std::string>& items) = 0;
  virtual Registry& registry() = 0;
  virtual Runtime& runtime() = 0;
};

}  // namespace quillora
