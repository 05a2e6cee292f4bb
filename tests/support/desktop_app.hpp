// Test doubles for the desktop side of commands: an application handle with
// windows that remember their developer tools and the menus they showed, and
// a way to run one command through the real dispatcher.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app_handle.hpp"
#include "commands/state.hpp"
#include "platform/dirs.hpp"
#include "registry.hpp"
#include "runtime.hpp"

namespace quillora::testing {

class TestMenu : public PopupMenu {
 public:
  explicit TestMenu(std::vector<std::string> items) : items(std::move(items)) {}
  std::vector<std::string> items;
};

class TestWindow : public Window {
 public:
  explicit TestWindow(std::string label) : label_(std::move(label)) {}
  std::string label() const override { return label_; }
  bool is_devtools_open() override { return devtools_open; }
  void open_devtools() override { devtools_open = true; }
  void close_devtools() override { devtools_open = false; }
  void popup_menu(PopupMenu& menu) override { shown.push_back(&menu); }

  bool devtools_open = false;
  std::vector<PopupMenu*> shown;

 private:
  std::string label_;
};

class TestApp : public AppHandle {
 public:
  explicit TestApp(std::optional<std::filesystem::path> config_dir) : config_dir_(std::move(config_dir)) {}

  std::expected<std::filesystem::path, ShellError> app_config_dir() const override {
    if (!config_dir_) return std::unexpected(unknown_config_dir_error());
    return *config_dir_;
  }
  std::shared_ptr<Window> get_webview_window(std::string_view label) override {
    auto it = windows.find(std::string(label));
    return it == windows.end() ? nullptr : it->second;
  }
  std::shared_ptr<PopupMenu> create_menu(const std::vector<std::string>& items) override {
    auto menu = std::make_shared<TestMenu>(items);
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
  Runtime runtime_{2};
};

// Runs one command of the application's table and waits for its answer.
inline Outcome call(AppHandle& app, const std::string& command, Json args = Json::object(), Window* window = nullptr) {
  static const Dispatcher dispatcher = make_application_dispatcher();
  auto answer = std::make_shared<std::promise<Outcome>>();
  auto future = answer->get_future();
  bool found = dispatcher.dispatch(Invocation{command, std::move(args), &app, window},
                                   [answer](Outcome outcome) { answer->set_value(std::move(outcome)); });
  if (!found) return std::unexpected(Json(command_not_found(command)));
  return future.get();
}

// Polls until the condition holds or the time is up; returns the last answer.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace quillora::testing
