/*
 * Wraps 16-bit samples in a WAV file with the plain 44-byte header, and turns float samples into
 * such 16-bit ones.
 */
#include "formats/sound/wav_file.hpp"

#include <algorithm>
#include <cmath>

namespace quillora {

std::vector<std::uint8_t> encode_wav(std::span<const std::int16_t> samples, int rate, int channels) {
  std::vector<std::uint8_t> out;
  out.reserve(44 + samples.size() * 2);
  // Writes the lowest byte first, as RIFF requires: 16 in four bytes becomes 16, 0, 0, 0.
  auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  auto tag = [&](const char* text) { out.insert(out.end(), text, text + 4); };
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  tag("RIFF");
  // Counts what follows this field, the header less its first 8 bytes plus the data: 100 samples
  // give 236.
  put(36 + data_bytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(static_cast<std::uint32_t>(channels), 2);
  put(static_cast<std::uint32_t>(rate), 4);
  put(static_cast<std::uint32_t>(rate * channels * 2), 4);
  put(static_cast<std::uint32_t>(channels * 2), 2);
  put(16, 2);
  tag("data");
  put(data_bytes, 4);
  for (std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
  return out;
}

std::vector<std::int16_t> to_pcm16(std::span<const float> samples) {
  std::vector<std::int16_t> out(samples.size());
  // Clamping comes before the conversion, so the result fits 16 bits: 0.5 becomes 16384 and -1
  // becomes -32767.
  std::transform(samples.begin(), samples.end(), out.begin(),
                 [](float s) { return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); });
  return out;
}

}  // namespace quillora
