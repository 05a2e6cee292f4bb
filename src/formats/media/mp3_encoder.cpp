/*
 * Hands the samples to the codecs module's encoder: a module that did not load becomes a NotFound
 * error, while an encoding failure keeps its own kind.
 */
#include "formats/media/mp3_encoder.hpp"

#include "formats/media/media_codecs_module.hpp"

namespace quillora {

Result<std::string> encode_mp3(std::span<const float> samples, int sample_rate, int kbps) {
  const auto& codecs = media_codecs_of_process();
  if (!codecs) return std::unexpected(Error::io_custom("NotFound", "MP3 encoder: " + codecs.error()));
  auto mp3 = (*codecs)->encode_mp3(samples, sample_rate, kbps);
  if (!mp3) return std::unexpected(error_of(mp3.error()));
  return std::move(*mp3);
}

}  // namespace quillora
