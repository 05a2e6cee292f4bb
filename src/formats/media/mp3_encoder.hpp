// Mono float samples to an MP3 clip with LAME (in the media codecs module,
// loaded on first use), at a constant bit rate.
#pragma once

#include <span>
#include <string>

#include "base/error.hpp"

namespace quillora {

inline constexpr int kClipBitRateKbps = 96;

// The whole MP3 stream (no ID3 tag) for the samples, at their rate, which must
// be one MP3 has (8 to 48 kHz).
Result<std::string> encode_mp3(std::span<const float> samples, int sample_rate, int kbps = kClipBitRateKbps);

}  // namespace quillora
