// load_library_files: scans the library root named by the settings file.
#pragma once

#include "commands/dispatcher.hpp"
#include "domain/library/library_scan.hpp"

namespace quillora {

struct LoadLibraryFileRequest {
  static std::expected<LoadLibraryFileRequest, std::string> from_json(const Json& value);
};

// {"library_with_metas": [...], "warnings": [{"path", "message"}, ...]}.
Json load_library_files_response(const ScanResult& scan);

// Re-reads config.json from the configuration directory on every call.
CommandResult<> load_library_files(AppHandle& handle, const LoadLibraryFileRequest& req);

}  // namespace quillora
