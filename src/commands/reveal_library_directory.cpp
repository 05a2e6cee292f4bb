#include "commands/reveal_library_directory.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "domain/settings/config.hpp"

namespace quillora {

std::expected<RevealLibraryDirectoryRequest, std::string> RevealLibraryDirectoryRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct RevealLibraryDirectoryRequest");
  if (reader.error()) return std::unexpected(*reader.error());
  return RevealLibraryDirectoryRequest{};
}

Result<> reveal_directory(const std::filesystem::path& directory, Opener& opener) {
  // Given a file the opener would open the file, and given a missing path it
  // fails without naming it, so the directory is checked first. The path is
  // made absolute so that it can never read as an option.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(directory, ec);
  if (ec) absolute = directory;
  struct stat info {};
  if (::stat(absolute.c_str(), &info) != 0) {
    int code = errno;
    return std::unexpected(Error::io_custom(
        io_kind_name(code),
        "cannot open the library directory " + debug_quote(absolute.string()) + ": " + std::strerror(code)));
  }
  if (!S_ISDIR(info.st_mode)) {
    return std::unexpected(Error::io_custom(
        io_kind_name(ENOTDIR), "the library directory " + debug_quote(absolute.string()) + " is not a directory"));
  }
  return opener.reveal(absolute);
}

CommandResult<> reveal_library_directory(AppHandle& handle, Opener& opener, const RevealLibraryDirectoryRequest&) {
  auto dir = handle.app_config_dir();
  if (!dir) return std::unexpected(CommandError::shell(dir.error()));
  ConfigImpl config = ConfigImpl::read_from_file_or_default(settings_file_in(*dir));
  if (auto revealed = reveal_directory(config.library_root_path(), opener); !revealed) {
    return std::unexpected(CommandError::generic("failed to reveal library directory: " + revealed.error().debug()));
  }
  return Json::object();
}

}  // namespace quillora
