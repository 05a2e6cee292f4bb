// Writing a ZIP archive with libzip: entries taken from memory, from files or
// from a part of a file, Deflate-compressed or stored. The archive is written to a new file beside the target
// and renamed over it when complete, so a failure leaves the target as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "base/error.hpp"

namespace quillora {

// `length` bytes of a file from `offset` on.
struct FilePart {
  std::filesystem::path file;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

struct ZipWriteEntry {
  std::string name;
  // The entry's bytes, the file whose content becomes the entry, or a part of one.
  std::variant<std::string, std::filesystem::path, FilePart> content;
  // Stored as it is instead of deflated (for content that is compressed already).
  bool stored = false;
};

// Zip errors carry libzip's message; the target is untouched on failure.
// `cancelled`, when given, is asked while the archive is written; when it
// answers true the writing stops, leaving the target untouched, with a Zip
// error.
Result<> write_zip_file(const std::filesystem::path& target, const std::vector<ZipWriteEntry>& entries,
                        const std::function<bool()>& cancelled = {});

}  // namespace quillora
