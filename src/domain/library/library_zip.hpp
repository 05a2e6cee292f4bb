// A ZIP library being read: the archive is opened on first use and reused by
// every later read through the same LibraryZip; dropping it closes the file.
// Confined to the thread that created it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "domain/library/library.hpp"
#include "formats/zip/zip_archive.hpp"

namespace quillora {

class LibraryZip {
 public:
  // No file access happens here.
  explicit LibraryZip(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& path() const { return path_; }
  bool is_open() const { return archive_.has_value(); }

  // The open archive, opening it on the first call. Io when the file cannot be
  // opened, Zip when it is not a readable archive; a failed open leaves the
  // archive absent so that a later call tries again.
  Result<ZipArchive*> archive();

  // The document entry "quillora.yaml", parsed. Zip when the entry does not
  // exist; Io when it cannot be read or decompressed or is not UTF-8; Yaml
  // when it does not parse.
  Result<Library> get_library();

  // The whole decompressed content of the top-level entry with exactly this
  // name (e.g. "s001.mp3"). Zip when there is no such entry; Io when reading
  // or decompressing fails.
  Result<std::vector<std::uint8_t>> get_content(std::string_view entry_name);

 private:
  std::filesystem::path path_;
  std::optional<ZipArchive> archive_;
};

}  // namespace quillora
