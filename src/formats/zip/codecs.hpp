// Decompression of ZIP entry data by method number. Every decoder writes at
// most `expected_size` bytes: data that would run past the size the header
// declares, or that ends short of it, is an Io error.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/error.hpp"

namespace quillora {

namespace zip_method {
inline constexpr std::uint16_t kStored = 0;
inline constexpr std::uint16_t kDeflate = 8;
inline constexpr std::uint16_t kDeflate64 = 9;
inline constexpr std::uint16_t kBzip2 = 12;
inline constexpr std::uint16_t kLzma = 14;
inline constexpr std::uint16_t kZstd = 93;
inline constexpr std::uint16_t kXz = 95;
}  // namespace zip_method

bool is_supported_zip_method(std::uint16_t method);

// Zip "UnsupportedArchive" for a method not listed above.
Result<std::vector<std::uint8_t>> decompress_zip_data(std::uint16_t method, std::span<const std::uint8_t> input,
                                                      std::uint64_t expected_size);

// Io InvalidData with this message: how damaged compressed data is reported.
Error corrupt_data(std::string_view message);

// Output buffer that grows as data arrives, never past a fixed limit.
class BoundedOutput {
 public:
  explicit BoundedOutput(std::uint64_t limit) : limit_(limit) {}
  // Room to write into: at least one byte unless the limit is reached.
  std::span<std::uint8_t> room();
  void commit(std::size_t n) { size_ += n; }
  std::uint64_t size() const { return size_; }
  bool full() const { return size_ >= limit_; }
  std::vector<std::uint8_t> take() &&;

 private:
  std::uint64_t limit_;
  std::size_t size_ = 0;
  std::vector<std::uint8_t> data_;
};

}  // namespace quillora
