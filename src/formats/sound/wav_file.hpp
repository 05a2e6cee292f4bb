// PCM WAV bytes made from 16-bit samples: the plainest form a decoded stretch
// of audio can take to be handed to the clip decoders again.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quillora {

// A 16-bit PCM WAV file holding the samples (interleaved when channels > 1).
std::vector<std::uint8_t> encode_wav(std::span<const std::int16_t> samples, int rate, int channels);

// Float samples (-1..1, clamped beyond) as 16-bit ones.
std::vector<std::int16_t> to_pcm16(std::span<const float> samples);

}  // namespace quillora
