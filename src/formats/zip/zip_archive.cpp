/*
 * Opens ZIP files and extracts single entries. Opening works from the back of the file: the end
 * record is found first, it leads to the central directory, and that is parsed into the entry
 * list, with ZIP64 values and any prefix shift already applied. Reading an entry then goes to its
 * local header only to learn where the data starts; sizes, method and checksum come from the
 * central directory. File access goes through read_at(), and offsets are compared with the file
 * size taken at opening before memory is allocated for them.
 */
#include "formats/zip/zip_archive.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "base/utf8.hpp"
#include "formats/zip/codecs.hpp"

namespace quillora {

Error zip_invalid_archive(std::string_view message) {
  return Error::zip("InvalidArchive(" + debug_quote(message) + ")");
}
Error zip_unsupported(std::string_view message) {
  return Error::zip("UnsupportedArchive(" + debug_quote(message) + ")");
}
Error zip_file_not_found() { return Error::zip("FileNotFound"); }

namespace {

// Compared with values read by le32(), so the bytes in the file run the other way round: 50 4B 03
// 04 for the local header.
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
// Sizes of the fixed parts only; names, extra fields and comments follow them and are measured
// separately.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::uint16_t kFlagUtf8Name = 0x0800;

// Values are put together byte by byte, so neither the alignment of p nor the byte order of the
// machine matters. The caller must have checked that the bytes are there.
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
  // The casts come before the shifts because a byte of 0x80 or more, shifted by 24 as an int,
  // would reach the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t le64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(le32(p)) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}

Error unexpected_eof() { return Error::io_custom("UnexpectedEof", "failed to fill whole buffer"); }

// Reads exactly out.size() bytes at offset.
Result<> read_at(int fd, std::uint64_t offset, std::span<std::uint8_t> out) {
  // pread may deliver less than asked for, so the loop goes on from done. A signal just repeats
  // the call, while 0 bytes means the file ended too soon. An empty out succeeds without touching
  // the file. The descriptor's own position is neither used nor moved.
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(Error::io_from_errno(errno));
    }
    if (n == 0) return std::unexpected(unexpected_eof());
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// Code page 437, the encoding of names without the UTF-8 flag, from 0x80 up.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC,
    0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310,
    0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF,
    0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00A0};

// Names flagged as UTF-8, or that are valid UTF-8 anyway (as tools on this
// system write them), are kept as stored; others are read as code page 437.
std::string decode_name(std::span<const std::uint8_t> raw, std::uint16_t flags) {
  std::string bytes(reinterpret_cast<const char*>(raw.data()), raw.size());
  // With the flag set the bytes are kept even if they are not valid UTF-8.
  if ((flags & kFlagUtf8Name) != 0 || is_valid_utf8(bytes)) return bytes;
  std::string out;
  // The table starts at 0x80, so byte 0x81 takes entry 1, U+00FC; lower bytes are ASCII and map to
  // themselves.
  for (std::uint8_t b : raw) append_utf8(out, b < 0x80 ? char32_t{b} : char32_t{kCp437High[b - 0x80]});
  return out;
}

struct EndRecord {
  std::uint64_t entry_count = 0;
  std::uint64_t directory_size = 0;
  std::uint64_t directory_offset = 0;  // as recorded, before any prefix shift
  std::uint64_t end_position = 0;      // where the (ZIP64) end record starts
};

// Finds the end of central directory record within the last 64 KiB + 22 bytes.
Result<EndRecord> read_end_record(int fd, std::uint64_t file_size) {
  if (file_size < kEndSize) return std::unexpected(zip_invalid_archive("Invalid zip header"));
  // The record may be followed by an archive comment, whose 16-bit length allows 0xFFFF bytes at
  // most.
  std::uint64_t tail_size = std::min<std::uint64_t>(file_size, kEndSize + 0xFFFF);
  std::vector<std::uint8_t> tail(tail_size);
  std::uint64_t tail_start = file_size - tail_size;
  if (auto r = read_at(fd, tail_start, tail); !r) return std::unexpected(r.error());

  // Searches backwards, so the signature nearest the end of the file wins. The decrement in the
  // condition makes the first pos tail.size() - 22 and the last 0; a file of just 22 bytes is
  // tried once, at 0.
  for (std::size_t pos = tail.size() - kEndSize + 1; pos-- > 0;) {
    const std::uint8_t* p = tail.data() + pos;
    if (le32(p) != kEndSignature) continue;
    std::uint16_t this_disk = le16(p + 4);
    std::uint16_t directory_disk = le16(p + 6);
    std::uint16_t entries_on_disk = le16(p + 8);
    EndRecord end;
    end.entry_count = le16(p + 10);
    end.directory_size = le32(p + 12);
    end.directory_offset = le32(p + 16);
    end.end_position = tail_start + pos;
    bool zip64 = false;

    // A ZIP64 locator right before the record points at the ZIP64 end record.
    if (end.end_position >= kZip64LocatorSize) {
      std::uint8_t locator[kZip64LocatorSize];
      if (auto r = read_at(fd, end.end_position - kZip64LocatorSize, locator); !r) return std::unexpected(r.error());
      if (le32(locator) == kZip64LocatorSignature) {
        // The locator holds the disk of the ZIP64 record at 4, its offset at 8 and the number of
        // disks at 16; a count of 0 is let through like 1.
        if (le32(locator + 4) != 0 || le32(locator + 16) > 1) {
          return std::unexpected(zip_unsupported("Support for multi-disk files is not implemented"));
        }
        std::uint64_t zip64_end = le64(locator + 8);
        // The recorded offset may be off by a prefix; the record sits right before the locator.
        std::uint64_t expected_at = end.end_position - kZip64LocatorSize;
        if (expected_at < kZip64EndSize) return std::unexpected(zip_invalid_archive("Invalid ZIP64 end record"));
        // The recorded offset is tried first. If 100 bytes were put in front of the archive, it
        // points 100 bytes too low and usually misses the signature; the second candidate is
        // counted back from the locator and does not depend on the prefix.
        std::uint64_t candidates[2] = {zip64_end, expected_at - kZip64EndSize};
        std::uint8_t record[kZip64EndSize];
        bool found = false;
        for (std::uint64_t at : candidates) {
          // Written as a subtraction after the comparison, because at + 56 could wrap for a
          // damaged offset.
          if (at > file_size || file_size - at < kZip64EndSize) continue;
          if (auto r = read_at(fd, at, record); !r) return std::unexpected(r.error());
          if (le32(record) == kZip64EndSignature) {
            found = true;
            // The central directory ends where this record starts, so its position replaces that
            // of the classic record for the later arithmetic.
            end.end_position = at;
            break;
          }
        }
        if (!found) return std::unexpected(zip_invalid_archive("Invalid ZIP64 end record"));
        if (le32(record + 16) != 0 || le32(record + 20) != 0) {
          return std::unexpected(zip_unsupported("Support for multi-disk files is not implemented"));
        }
        end.entry_count = le64(record + 32);
        end.directory_size = le64(record + 40);
        end.directory_offset = le64(record + 48);
        zip64 = true;
      }
    }
    // Skipped for ZIP64, where the classic fields may hold only placeholders and the disk numbers
    // were checked in the larger record.
    if (!zip64 && (this_disk != 0 || directory_disk != 0 || entries_on_disk != end.entry_count)) {
      return std::unexpected(zip_unsupported("Support for multi-disk files is not implemented"));
    }
    return end;
  }
  return std::unexpected(zip_invalid_archive("Could not find central directory end"));
}

// Fills the sizes and offset that a ZIP64 extra field replaces.
Result<> apply_zip64_extra(std::span<const std::uint8_t> extra, ZipEntry& entry, bool need_usize, bool need_csize,
                           bool need_offset) {
  std::size_t pos = 0;
  while (pos + 4 <= extra.size()) {
    std::uint16_t id = le16(&extra[pos]);
    std::uint16_t len = le16(&extra[pos + 2]);
    pos += 4;
    // A block that claims more than is left ends the walk; this is an error only if a value is
    // still needed.
    if (len > extra.size() - pos) break;
    if (id == 0x0001) {
      std::size_t field = pos, end = pos + len;
      // Advances field with each value taken, so the calls below must keep their order, and the
      // short-circuit skips values that are not stored.
      auto take = [&](std::uint64_t& out) -> bool {
        if (end - field < 8) return false;
        out = le64(&extra[field]);
        field += 8;
        return true;
      };
      if ((need_usize && !take(entry.uncompressed_size)) || (need_csize && !take(entry.compressed_size)) ||
          (need_offset && !take(entry.local_header_offset))) {
        return std::unexpected(zip_invalid_archive("ZIP64 extra data field is too short"));
      }
      return {};
    }
    pos += len;
  }
  if (need_usize || need_csize || need_offset) {
    return std::unexpected(zip_invalid_archive("ZIP64 extra data field is missing"));
  }
  return {};
}

// Takes the directory to end exactly where the end record starts and derives its real position
// from that. With the end record at 1100, a size of 200 and a recorded offset of 800, the
// directory starts at 900 and the shift is 100. The two checks before the subtractions keep them
// from wrapping.
Result<std::vector<ZipEntry>> read_central_directory(int fd, std::uint64_t file_size) {
  auto end = read_end_record(fd, file_size);
  if (!end) return std::unexpected(end.error());
  if (end->directory_size > end->end_position) {
    return std::unexpected(zip_invalid_archive("Invalid central directory size or offset"));
  }
  // Bytes in front of the archive (a self-extracting stub, say) shift every recorded offset.
  std::uint64_t directory_start = end->end_position - end->directory_size;
  if (end->directory_offset > directory_start) {
    return std::unexpected(zip_invalid_archive("Invalid central directory size or offset"));
  }
  std::uint64_t shift = directory_start - end->directory_offset;
  // Each entry needs at least a fixed header, so the count cannot exceed what the size allows.
  if (end->entry_count > end->directory_size / kCentralHeaderSize) {
    return std::unexpected(zip_invalid_archive("Number of files in central directory is too large"));
  }

  // The size was checked against the end record's position, so this allocation is no larger than
  // the file.
  std::vector<std::uint8_t> directory(end->directory_size);
  if (auto r = read_at(fd, directory_start, directory); !r) return std::unexpected(r.error());

  std::vector<ZipEntry> entries;
  entries.reserve(end->entry_count);
  std::size_t pos = 0;
  for (std::uint64_t i = 0; i < end->entry_count; ++i) {
    // pos stays within the directory because the variable part is checked before pos moves on, so
    // the subtraction cannot wrap. The size test must come first, as the signature test reads 4
    // bytes.
    if (directory.size() - pos < kCentralHeaderSize || le32(&directory[pos]) != kCentralHeaderSignature) {
      return std::unexpected(zip_invalid_archive("Invalid Central Directory header"));
    }
    const std::uint8_t* h = &directory[pos];
    ZipEntry entry;
    entry.flags = le16(h + 8);
    entry.method = le16(h + 10);
    entry.crc32 = le32(h + 16);
    entry.compressed_size = le32(h + 20);
    entry.uncompressed_size = le32(h + 24);
    std::size_t name_len = le16(h + 28), extra_len = le16(h + 30), comment_len = le16(h + 32);
    entry.local_header_offset = le32(h + 42);
    std::size_t variable = name_len + extra_len + comment_len;
    if (directory.size() - pos - kCentralHeaderSize < variable) {
      return std::unexpected(zip_invalid_archive("Invalid Central Directory header"));
    }
    std::span<const std::uint8_t> name(h + kCentralHeaderSize, name_len);
    std::span<const std::uint8_t> extra(h + kCentralHeaderSize + name_len, extra_len);
    entry.name = decode_name(name, entry.flags);
    // A field with all bits set means that the real value is in the ZIP64 extra field. This must
    // be noted before apply_zip64_extra() overwrites the fields.
    bool need_usize = entry.uncompressed_size == 0xFFFFFFFF;
    bool need_csize = entry.compressed_size == 0xFFFFFFFF;
    bool need_offset = entry.local_header_offset == 0xFFFFFFFF;
    if (auto r = apply_zip64_extra(extra, entry, need_usize, need_csize, need_offset); !r) {
      return std::unexpected(r.error());
    }
    // The shift is added after the ZIP64 value is in place, since that value is a recorded offset
    // too. It can be any 64-bit number, hence the overflow test.
    if (entry.local_header_offset > std::numeric_limits<std::uint64_t>::max() - shift) {
      return std::unexpected(zip_invalid_archive("Invalid local header offset"));
    }
    entry.local_header_offset += shift;
    entries.push_back(std::move(entry));
    pos += kCentralHeaderSize + variable;
  }
  return entries;
}

}  // namespace

Result<ZipArchive> ZipArchive::open(const std::filesystem::path& path) {
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::unexpected(Error::io_from_errno(errno));
  return open(std::move(file));
}

Result<ZipArchive> ZipArchive::open(UniqueFd file) {
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return std::unexpected(Error::io_from_errno(errno));
  // Opening a directory read-only succeeds on Linux, so it has to be turned away here.
  if (S_ISDIR(st.st_mode)) return std::unexpected(Error::io_from_errno(EISDIR));
  auto size = static_cast<std::uint64_t>(st.st_size);
  auto entries = read_central_directory(file.get(), size);
  if (!entries) return std::unexpected(entries.error());
  // The size is kept as measured now; read() checks its ranges against it.
  return ZipArchive(std::move(file), size, std::move(*entries));
}

// Searches from the back, which makes the last of several equal names win. The result points into
// entries_ and must not outlive that list.
const ZipEntry* ZipArchive::find(std::string_view name) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->name == name) return &*it;
  }
  return nullptr;
}

Result<std::vector<std::uint8_t>> ZipArchive::read(std::string_view name) const {
  const ZipEntry* entry = find(name);
  if (!entry) return std::unexpected(zip_file_not_found());
  return read(*entry);
}

// Refuses what it cannot handle before reading anything, then locates, reads, decompresses and
// checks the data. The entry should come from this archive, as its offset is applied to this file.
Result<std::vector<std::uint8_t>> ZipArchive::read(const ZipEntry& entry) const {
  if (entry.is_encrypted() || (entry.flags & 0x0040) != 0) {
    return std::unexpected(zip_unsupported("Password required to decrypt file"));
  }
  if (!is_supported_zip_method(entry.method)) {
    return std::unexpected(zip_unsupported("Compression method not supported"));
  }
  if (entry.uncompressed_size > kMaxZipEntrySize) {
    return std::unexpected(zip_unsupported("Entry is larger than 1 GiB"));
  }

  // Compares by subtraction, since offset + 30 could wrap for a damaged entry.
  if (entry.local_header_offset > size_ || size_ - entry.local_header_offset < kLocalHeaderSize) {
    return std::unexpected(unexpected_eof());
  }
  std::uint8_t local[kLocalHeaderSize];
  if (auto r = read_at(file_.get(), entry.local_header_offset, local); !r) return std::unexpected(r.error());
  if (le32(local) != kLocalHeaderSignature) return std::unexpected(zip_invalid_archive("Invalid local file header"));
  // The name and extra lengths are taken from the local header because they may differ from the
  // central ones. An offset of 100 with a name of 8 and an extra field of 20 gives 100 + 30 + 8 +
  // 20 = 158.
  std::uint64_t data_start = entry.local_header_offset + kLocalHeaderSize + le16(local + 26) + le16(local + 28);
  // Keeps the allocation below within the size of the file, whatever compressed size the entry
  // claims.
  if (data_start > size_ || size_ - data_start < entry.compressed_size) return std::unexpected(unexpected_eof());

  std::vector<std::uint8_t> compressed(entry.compressed_size);
  if (auto r = read_at(file_.get(), data_start, compressed); !r) return std::unexpected(r.error());

  // Stored data is moved, not copied, and its two sizes must agree, since no decoder is there to
  // check the length.
  Result<std::vector<std::uint8_t>> data = entry.method == zip_method::kStored
                                               ? (entry.compressed_size == entry.uncompressed_size
                                                      ? Result<std::vector<std::uint8_t>>(std::move(compressed))
                                                      : std::unexpected(corrupt_data("stored entry sizes differ")))
                                               : decompress_zip_data(entry.method, compressed, entry.uncompressed_size);
  if (!data) return data;

  std::uint32_t crc = 0;
  std::size_t done = 0;
  // zlib takes the length as a uInt, so the data goes in pieces of at most 1 GiB, with the running
  // value passed on. For an empty entry the loop does not run and the checksum must be 0.
  while (done < data->size()) {
    std::size_t chunk = std::min<std::size_t>(data->size() - done, 1u << 30);
    crc = static_cast<std::uint32_t>(::crc32(crc, data->data() + done, static_cast<uInt>(chunk)));
    done += chunk;
  }
  if (crc != entry.crc32) return std::unexpected(corrupt_data("Invalid checksum"));
  return data;
}

}  // namespace quillora
