// reveal_library_directory: shows the library directory in the file manager.
#pragma once

#include <filesystem>

#include "base/error.hpp"
#include "commands/dispatcher.hpp"
#include "domain/opener.hpp"

namespace quillora {

struct RevealLibraryDirectoryRequest {
  static std::expected<RevealLibraryDirectoryRequest, std::string> from_json(const Json& value);
};

// Shows an existing directory with the opener; an Io error when the
// directory is missing, or the opener cannot start or reports failure.
Result<> reveal_directory(const std::filesystem::path& directory, Opener& opener);

// Reads the settings file again and reveals its library directory. {} on success.
CommandResult<> reveal_library_directory(AppHandle& handle, Opener& opener, const RevealLibraryDirectoryRequest& req);

}  // namespace quillora
