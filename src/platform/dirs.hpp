// The user's home directory and the per-user configuration directory.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>

#include "app_identity.hpp"
#include "shell_error.hpp"

namespace quillora {

// $HOME, else the password database entry; nothing when neither gives an absolute path.
std::optional<std::filesystem::path> home_dir();

// $XDG_CONFIG_HOME when absolute, else $HOME/.config, joined with the application identifier.
std::expected<std::filesystem::path, ShellError> resolve_app_config_dir();

// The error reported when the configuration directory cannot be resolved.
ShellError unknown_config_dir_error();

}  // namespace quillora
