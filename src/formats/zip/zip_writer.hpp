// Writing a ZIP archive with libzip: entries taken from memory or from files,
// Deflate-compressed. The archive is written to a new file beside the target
// and renamed over it when complete, so a failure leaves the target as it was.
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "base/error.hpp"

namespace quillora {

struct ZipWriteEntry {
  std::string name;
  // The entry's bytes, or the file whose content becomes the entry.
  std::variant<std::string, std::filesystem::path> content;
};

// Zip errors carry libzip's message; the target is untouched on failure.
Result<> write_zip_file(const std::filesystem::path& target, const std::vector<ZipWriteEntry>& entries);

}  // namespace quillora
