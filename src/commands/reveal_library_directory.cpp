#include "commands/reveal_library_directory.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "model/config.hpp"
#include "platform/process.hpp"

namespace quillora {

std::expected<RevealLibraryDirectoryRequest, std::string> RevealLibraryDirectoryRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct RevealLibraryDirectoryRequest");
  if (reader.error()) return std::unexpected(*reader.error());
  return RevealLibraryDirectoryRequest{};
}

namespace {

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

Result<> reveal_directory(const std::filesystem::path& directory) {
  // xdg-open has no "select this item" mode: it opens the directory itself.
  // Given a file it would open the file, and given a missing path it fails
  // without naming it, so the directory is checked first. The path is made
  // absolute so that it can never read as an option.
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
  auto finished = run_capturing_errors("xdg-open", {absolute.string()});
  if (!finished) return std::unexpected(finished.error());
  if (!finished->succeeded()) {
    return std::unexpected(Error::io_custom(
        "Other", "xdg-open failed with " + finished->describe_status() + ": " + trimmed(finished->error_output)));
  }
  return {};
}

CommandResult<> reveal_library_directory(AppHandle& handle, const RevealLibraryDirectoryRequest&) {
  auto dir = handle.app_config_dir();
  if (!dir) return std::unexpected(CommandError::shell(dir.error()));
  ConfigImpl config = ConfigImpl::read_from_file_or_default(*dir / "config.json");
  if (auto revealed = reveal_directory(config.library_root_path()); !revealed) {
    return std::unexpected(CommandError::generic("failed to reveal library directory: " + revealed.error().debug()));
  }
  return Json::object();
}

}  // namespace quillora
