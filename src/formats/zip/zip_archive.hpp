// A ZIP archive opened for reading: the open file and its central directory
// (ZIP64 aware). Entries are found by their exact name and read whole,
// decompressed and CRC-32 checked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/unique_fd.hpp"

namespace quillora {

struct ZipEntry {
  std::string name;  // UTF-8; exactly as stored, folder prefix included
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t local_header_offset = 0;  // from the start of the file

  bool is_encrypted() const { return (flags & 0x0001) != 0; }
};

class ZipArchive {
 public:
  // Io when the file cannot be opened or read; Zip when it is not a readable archive.
  static Result<ZipArchive> open(const std::filesystem::path& path);
  // The same over a file already open for reading (a regular file or a memory file).
  static Result<ZipArchive> open(UniqueFd file);

  const std::vector<ZipEntry>& entries() const { return entries_; }
  // The entry with exactly this name, or nullptr. When names repeat, the last one counts.
  const ZipEntry* find(std::string_view name) const;

  // The entry's whole decompressed content. Zip for an encrypted entry or an
  // unsupported method; Io when the data cannot be read, is damaged, has the
  // wrong size or fails the CRC-32 check.
  Result<std::vector<std::uint8_t>> read(const ZipEntry& entry) const;
  // The entry with exactly this name (Zip "FileNotFound" when there is none).
  Result<std::vector<std::uint8_t>> read(std::string_view name) const;

 private:
  ZipArchive(UniqueFd file, std::uint64_t size, std::vector<ZipEntry> entries)
      : file_(std::move(file)), size_(size), entries_(std::move(entries)) {}

  UniqueFd file_;
  std::uint64_t size_ = 0;
  std::vector<ZipEntry> entries_;
};

// Entries larger than this are refused: documents and clips are far smaller,
// and a declared size is never trusted with more memory than this.
inline constexpr std::uint64_t kMaxZipEntrySize = std::uint64_t{1} << 30;

// The errors of this reader, in the forms their debug texts show.
Error zip_invalid_archive(std::string_view message);
Error zip_unsupported(std::string_view message);
Error zip_file_not_found();

}  // namespace quillora
