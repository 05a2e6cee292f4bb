/*
 * Puts the codecs module's reader behind the application's own types. Opening obtains the
 * process's module and asks it for a reader; later calls are forwarded, with module failures
 * turned into application errors.
 */
#include "formats/media/media_audio_reader.hpp"

#include "formats/media/media_codecs_module.hpp"

namespace quillora {

MediaAudioReader::MediaAudioReader(std::unique_ptr<media_codecs::Reader> reader) : reader_(std::move(reader)) {}
MediaAudioReader::~MediaAudioReader() = default;

std::expected<std::unique_ptr<MediaAudioReader>, MediaAudioReader::OpenError> MediaAudioReader::open(
    const std::filesystem::path& path) {
  const auto& codecs = media_codecs_of_process();
  if (!codecs) return std::unexpected(OpenError{OpenFailure::NoCodecs, codecs.error()});
  auto reader = (*codecs)->open_reader(path);
  if (!reader) return std::unexpected(reader.error());
  // The constructor is private, so std::make_unique cannot be used here.
  return std::unique_ptr<MediaAudioReader>(new MediaAudioReader(std::move(*reader)));
}

int MediaAudioReader::sample_rate() const { return reader_->sample_rate(); }

std::optional<std::int64_t> MediaAudioReader::duration_ms() const { return reader_->duration_ms(); }

Result<> MediaAudioReader::seek_to_ms(std::int64_t ms) {
  // A value here means failure; an empty optional means the seek succeeded.
  if (auto failure = reader_->seek_to_ms(ms)) return std::unexpected(error_of(*failure));
  return {};
}

Result<bool> MediaAudioReader::read(std::vector<float>& out, std::size_t wanted) {
  // Samples appended before a failure stay in out.
  auto more = reader_->read(out, wanted);
  if (!more) return std::unexpected(error_of(more.error()));
  return *more;
}

}  // namespace quillora
