// The audio of a recording or a video file, decoded as a stream with FFmpeg's
// libraries (libavformat, libavcodec, libswresample) into mono float samples
// at a rate MP3 can carry: memory stays the same however long the file is.
// The decoding itself is the media codecs module's, loaded on the first open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "formats/media/media_codecs.hpp"

namespace quillora {

class MediaAudioReader {
 public:
  // NoCodecs: the media codecs module could not be loaded (details say why).
  using OpenFailure = MediaOpenFailure;
  using OpenError = MediaOpenError;

  // Opens the file and the best audio stream in it.
  static std::expected<std::unique_ptr<MediaAudioReader>, OpenError> open(const std::filesystem::path& path);
  ~MediaAudioReader();
  MediaAudioReader(const MediaAudioReader&) = delete;
  MediaAudioReader& operator=(const MediaAudioReader&) = delete;

  // The output rate: the source's when MP3 has it, else 44.1 kHz.
  int sample_rate() const;
  // The length the file declares, when it declares one.
  std::optional<std::int64_t> duration_ms() const;
  // Moves to `ms` from the start of the stream: the file is sought to a point
  // at or before it and what decodes before `ms` is dropped, so that the next
  // read begins there without decoding the file up to it. Fails for a file
  // that cannot be sought.
  Result<> seek_to_ms(std::int64_t ms);
  // Appends up to about `wanted` further samples to out; false at the end of
  // the stream. A broken packet is skipped, as players do.
  Result<bool> read(std::vector<float>& out, std::size_t wanted);

 private:
  explicit MediaAudioReader(std::unique_ptr<media_codecs::Reader> reader);
  std::unique_ptr<media_codecs::Reader> reader_;
};

}  // namespace quillora
