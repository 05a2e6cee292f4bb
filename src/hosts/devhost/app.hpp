// The application handle of the devhost: the same registry, runtime and
// configuration directory as the application, but no window.
#pragma once

#include "base/registry.hpp"
#include "base/runtime.hpp"
#include "commands/app_handle.hpp"

namespace quillora::devhost {

class DevhostApp final : public AppHandle {
 public:
  // Without a configuration directory, app_config_dir fails as it does when
  // no home directory can be found.
  explicit DevhostApp(bool has_config_dir) : has_config_dir_(has_config_dir) {}

  std::expected<std::filesystem::path, ShellError> app_config_dir() const override;
  // The application's data directory, unless run without a configuration directory.
  std::optional<std::filesystem::path> app_data_dir() const override;
  // There is no window: every label answers nullptr.
  std::shared_ptr<Window> get_webview_window(std::string_view label) override;
  // A menu that is never shown.
  std::shared_ptr<PopupMenu> create_menu(const std::vector<std::string>& items) override;
  Registry& registry() override { return registry_; }
  Runtime& runtime() override { return runtime_; }

 private:
  bool has_config_dir_;
  Registry registry_;
  Runtime runtime_;
};

}  // namespace quillora::devhost
