// An AppHandle without a window for tests of commands: a configuration
// directory chosen by the test (or none), its own registry and runtime.
#pragma once

#include <filesystem>
#include <optional>

#include "app_handle.hpp"
#include "platform/dirs.hpp"
#include "registry.hpp"
#include "runtime.hpp"

namespace quillora::testing {

class FakeAppHandle : public AppHandle {
 public:
  explicit FakeAppHandle(std::optional<std::filesystem::path> config_dir) : config_dir_(std::move(config_dir)) {}

  std::expected<std::filesystem::path, ShellError> app_config_dir() const override {
    if (!config_dir_) return std::unexpected(unknown_config_dir_error());
    return *config_dir_;
  }
  std::shared_ptr<Window> get_webview_window(std::string_view) override { return nullptr; }
  std::shared_ptr<PopupMenu> create_menu(const std::vector<std::string>&) override {
    return std::make_shared<PopupMenu>();
  }
  Registry& registry() override { return registry_; }
  Runtime& runtime() override { return runtime_; }

 private:
  std::optional<std::filesystem::path> config_dir_;
  Registry registry_;
  Runtime runtime_{2};
};

}  // namespace quillora::testing
