// An AppHandle for tests of commands: a configuration directory chosen by the
// test (or none), its own registry and runtime, and windows (none unless the
// test adds them) that remember their developer tools and the menus they showed.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/dirs.hpp"
#include "base/registry.hpp"
#include "base/runtime.hpp"
#include "commands/app_handle.hpp"

namespace quillora::testing {

// Keeps the items it was built from, so that a test can compare them.
class TestMenu : public PopupMenu {
 public:
  explicit TestMenu(std::vector<std::string> items) : items(std::move(items)) {}
  std::vector<std::string> items;
};

// Acting on the window only changes its public fields: the developer tools flag, the latest zoom
// level and the list of menus shown. A test can read them afterwards or set them beforehand.
class TestWindow : public Window {
 public:
  explicit TestWindow(std::string label) : label_(std::move(label)) {}
  std::string label() const override { return label_; }
  bool is_devtools_open() override { return devtools_open; }
  void open_devtools() override { devtools_open = true; }
  void close_devtools() override { devtools_open = false; }
  // Stores the bare address without owning the menu. One from FakeAppHandle::create_menu() stays
  // valid while its entry in menus_created exists.
  void popup_menu(PopupMenu& menu) override { shown.push_back(&menu); }
  void set_zoom(double level) override { zoom = level; }

  bool devtools_open = false;
  double zoom = 1.0;
  std::vector<PopupMenu*> shown;

 private:
  std::string label_;
};

class FakeAppHandle : public AppHandle {
 public:
  explicit FakeAppHandle(std::optional<std::filesystem::path> config_dir) : config_dir_(std::move(config_dir)) {}

  std::expected<std::filesystem::path, ShellError> app_config_dir() const override {
    if (!config_dir_) return std::unexpected(unknown_config_dir_error());
    return *config_dir_;
  }
  // The map's key decides, not the window's own label(), so a test should use the same text for
  // both. An unknown label gives null.
  std::shared_ptr<Window> get_webview_window(std::string_view label) override {
    auto it = windows.find(std::string(label));
    return it == windows.end() ? nullptr : it->second;
  }
  std::shared_ptr<PopupMenu> create_menu(const std::vector<std::string>& items) override {
    auto menu = std::make_shared<TestMenu>(items);
    // This second owner keeps the menu alive after the caller drops its pointer.
    menus_created.push_back(menu);
    return menu;
  }
  Registry& registry() override { return registry_; }
  Runtime& runtime() override { return runtime_; }

  std::map<std::string, std::shared_ptr<TestWindow>> windows;
  std::vector<std::shared_ptr<TestMenu>> menus_created;

 private:
  std::optional<std::filesystem::path> config_dir_;
  Registry registry_;
  // Declared last and so destroyed first, while the registry, menus and windows still exist.
  Runtime runtime_{2};
};

}  // namespace quillora::testing
