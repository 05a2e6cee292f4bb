/*
 * Answers the page with the libraries found under the configured root. The settings file is read
 * first, the scan runs on the root it names, and the result is turned into JSON by a function of
 * its own that needs no AppHandle.
 */
#include "commands/load_library_files.hpp"

#include "domain/settings/config.hpp"

namespace quillora {

std::expected<LoadLibraryFileRequest, std::string> LoadLibraryFileRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct LoadLibraryFileRequest");
  // The request has no fields, but a value the reader refuses as a whole is still turned down.
  if (reader.error()) return std::unexpected(*reader.error());
  return LoadLibraryFileRequest{};
}

Json load_library_files_response(const ScanResult& scan) {
  Json libraries = Json::array();
  for (const LibraryWithMeta& library : scan.libraries) libraries.push_back(library.to_json());
  Json warnings = Json::array();
  // Warnings travel beside the libraries in a successful answer; only a failed scan becomes an
  // error.
  for (const FileWarning& warning : scan.warnings) {
    Json w = Json::object();
    w["path"] = warning.path.string();
    w["message"] = warning.message;
    warnings.push_back(std::move(w));
  }
  Json out = Json::object();
  out["library_with_metas"] = std::move(libraries);
  out["warnings"] = std::move(warnings);
  return out;
}

CommandResult<> load_library_files(AppHandle& handle, const LoadLibraryFileRequest&) {
  auto dir = handle.app_config_dir();
  if (!dir) return std::unexpected(CommandError::shell(dir.error()));
  ConfigImpl config = ConfigImpl::read_from_file_or_default(settings_file_in(*dir));
  auto scan = LibraryRootPath(config.library_root_path()).find_data_files_with_warnings();
  if (!scan) return std::unexpected(CommandError::generic("failed to open data files: " + scan.error().debug()));
  return load_library_files_response(*scan);
}

}  // namespace quillora
