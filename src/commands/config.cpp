/*
 * Moves settings between the file in the configuration directory and the shared configuration in
 * memory. Loading copies file to memory, saving copies the request to file and then to memory; in
 * both, the lock is held only for the assignment, not during file access.
 */
#include "commands/config.hpp"

#include "base/utf8.hpp"

namespace quillora {

std::expected<SaveConfigRequest, std::string> SaveConfigRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct SaveCondigRequest");
  auto config = reader.record<ConfigImpl>("config");
  if (reader.error()) return std::unexpected(*reader.error());
  return SaveConfigRequest{std::move(config)};
}

CommandResult<> load_config(AppHandle& handle, CommandEnvConfig& shared) {
  auto dir = handle.app_config_dir();
  if (!dir) return std::unexpected(CommandError::shell(dir.error()));
  ConfigImpl config = ConfigImpl::read_from_file_or_default(settings_file_in(*dir));
  {
    auto lock = shared.config.lock();
    *lock = config.clone();
  }
  Json out = Json::object();
  out["config"] = config.to_json();
  return out;
}

CommandResult<> save_config(AppHandle& handle, CommandEnvConfig& shared, const SaveConfigRequest& req) {
  auto dir = handle.app_config_dir();
  if (!dir) return std::unexpected(CommandError::shell(dir.error()));
  std::filesystem::path path = settings_file_in(*dir);
  // The file comes first: if the write fails, the call ends here and the shared configuration
  // keeps its old value.
  if (auto written = req.config.write_to_file(path); !written) {
    // The message ends up in JSON, which needs valid UTF-8, so any other path is shown as None.
    std::string shown = is_valid_utf8(path.string()) ? debug_quote(path.string()) : "None";
    return std::unexpected(
        CommandError::generic("failed to save settings into " + shown + ": " + written.error().debug()));
  }
  {
    auto lock = shared.config.lock();
    *lock = req.config.clone();
  }
  return Json::object();
}

}  // namespace quillora
