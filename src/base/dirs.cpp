/*
 * Works out per-user directories from the environment on each call, remembering nothing. The
 * configuration and data lookups share one helper that appends the application identifier. Only
 * the configuration lookup turns a failure into an error.
 */
#include "base/dirs.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quillora {

std::optional<std::filesystem::path> home_dir() {
  // An empty or relative HOME counts as unset, and the password database is asked instead.
  if (const char* home = std::getenv("HOME"); home && *home) {
    std::filesystem::path p(home);
    if (p.is_absolute()) return p;
  }
  // sysconf returns -1 when it has no figure to give; 16384 bytes are used then.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
    std::filesystem::path p(found->pw_dir);
    if (p.is_absolute()) return p;
  }
  return std::nullopt;
}

ShellError unknown_config_dir_error() { return {"unknown path", "UnknownPath"}; }

std::optional<std::filesystem::path> app_dir_under(const char* variable, const char* fallback) {
  // An empty variable is not an absolute path, so it leads to the fallback too.
  if (const char* base = std::getenv(variable); base && std::filesystem::path(base).is_absolute()) {
    return std::filesystem::path(base) / kAppIdentifier;
  }
  auto home = home_dir();
  if (!home) return std::nullopt;
  return *home / fallback / kAppIdentifier;
}

std::expected<std::filesystem::path, ShellError> resolve_app_config_dir() {
  auto dir = app_dir_under("XDG_CONFIG_HOME", ".config");
  if (!dir) return std::unexpected(unknown_config_dir_error());
  return *dir;
}

std::optional<std::filesystem::path> resolve_app_data_dir() { return app_dir_under("XDG_DATA_HOME", ".local/share"); }

}  // namespace quillora
