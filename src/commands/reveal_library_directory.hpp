// reveal_library_directory: shows the library directory in the file manager.
#pragma once

#include <filesystem>

#include "commands/state.hpp"
#include "preclude.hpp"

namespace quillora {

struct RevealLibraryDirectoryRequest {
  static std::expected<RevealLibraryDirectoryRequest, std::string> from_json(const Json& value);
};

// Opens an existing directory with xdg-open and waits for it; an Io error
// when the directory is missing, the tool cannot start or it reports failure
// (its standard error in the message).
Result<> reveal_directory(const std::filesystem::path& directory);

// Reads the settings file again and reveals its library directory. {} on success.
CommandResult<> reveal_library_directory(AppHandle& handle, const RevealLibraryDirectoryRequest& req);

}  // namespace quillora
