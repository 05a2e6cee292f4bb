// Deflate64 ("enhanced deflate", ZIP method 9): Deflate with a 64 KiB window,
// length code 285 taking 16 extra bits (lengths 3 to 65538) and the distance
// codes 30 and 31 (distances up to 65536).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/error.hpp"

namespace quillora {

// Inflates a raw Deflate64 stream into exactly expected_size bytes: an Io
// error when the stream is damaged, ends early or holds more than that.
Result<std::vector<std::uint8_t>> inflate64(std::span<const std::uint8_t> input, std::uint64_t expected_size);

}  // namespace quillora
