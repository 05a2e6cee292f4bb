// The media codecs module's two halves, joined by its entry (codecs_entry.cpp).
#pragma once

#include "formats/media/media_codecs.hpp"

namespace quillora::media_codecs {

std::expected<std::unique_ptr<Reader>, MediaOpenError> open_ffmpeg_reader(const std::filesystem::path& path);
std::expected<std::string, Failure> encode_mp3_with_lame(std::span<const float> samples, int sample_rate, int kbps);

}  // namespace quillora::media_codecs
