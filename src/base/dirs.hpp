// The user's home directory and the per-user configuration directory.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>

#include "base/app_identity.hpp"
#include "base/shell_error.hpp"

namespace quillora {

// $HOME, else the password database entry; nothing when neither gives an absolute path.
std::optional<std::filesystem::path> home_dir();

// The application's own folder in a per-user base directory: `variable` (an
// XDG variable such as "XDG_CACHE_HOME") when it holds an absolute path, else
// `fallback` under the home directory; nothing when neither can be resolved.
std::optional<std::filesystem::path> app_dir_under(const char* variable, const char* fallback);

// $XDG_CONFIG_HOME when absolute, else $HOME/.config, joined with the application identifier.
std::expected<std::filesystem::path, ShellError> resolve_app_config_dir();

// $XDG_DATA_HOME when absolute, else $HOME/.local/share, joined with the
// application identifier: where the study log's backups are kept.
std::optional<std::filesystem::path> resolve_app_data_dir();

// The error reported when the configuration directory cannot be resolved.
ShellError unknown_config_dir_error();

}  // namespace quillora
