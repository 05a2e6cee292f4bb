// What the media codecs module offers: FFmpeg's decoding of recordings and
// videos, and LAME's MP3 encoding. The module (libquillora-media.so) is a
// library of its own, loaded when media is first used, so that a start of the
// application maps none of FFmpeg's and its codecs' sixty-odd libraries. The
// two sides share only this header: plain C++ types, built by one compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillora {

enum class MediaOpenFailure { NotMedia, NoAudio, NoDecoder, NoCodecs };
struct MediaOpenError {
  MediaOpenFailure failure;
  std::string details;
};

namespace media_codecs {

// A failure of a read, a seek or the encoder: the kind and message of an I/O error.
struct Failure {
  std::string kind;
  std::string message;
};

// One file's best audio stream, decoded to mono float samples.
class Reader {
 public:
  virtual ~Reader() = default;
  virtual int sample_rate() const = 0;
  virtual std::optional<std::int64_t> duration_ms() const = 0;
  virtual std::optional<Failure> seek_to_ms(std::int64_t ms) = 0;
  virtual std::expected<bool, Failure> read(std::vector<float>& out, std::size_t wanted) = 0;
};

// Raised whenever the table below changes; a module of another version is refused.
inline constexpr int kVersion = 1;

struct Codecs {
  int version;
  std::expected<std::unique_ptr<Reader>, MediaOpenError> (*open_reader)(const std::filesystem::path& path);
  std::expected<std::string, Failure> (*encode_mp3)(std::span<const float> samples, int sample_rate, int kbps);
};

// The one symbol the module exports: its table, which lives as long as the process.
inline constexpr const char* kEntryName = "quillora_media_codecs";
using Entry = const Codecs* (*)();

}  // namespace media_codecs
}  // namespace quillora
