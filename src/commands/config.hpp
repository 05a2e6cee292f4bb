// load_config and save_config.
#pragma once

#include "commands/dispatcher.hpp"
#include "domain/settings/config.hpp"

namespace quillora {

struct SaveConfigRequest {
  ConfigImpl config;
  static std::expected<SaveConfigRequest, std::string> from_json(const Json& value);
};

// Answers {"config": ...} with what it has just put into the shared configuration.
CommandResult<> load_config(AppHandle& handle, CommandEnvConfig& config);
// Answers an empty object once both file and shared configuration are replaced.
CommandResult<> save_config(AppHandle& handle, CommandEnvConfig& config, const SaveConfigRequest& req);

}  // namespace quillora
