/*
 * Plays a stretch of a media file by decoding it to a WAV in memory and passing that to the audio
 * player.
 */
#include "commands/play_media_span.hpp"

#include "domain/library/media_preview.hpp"

namespace quillora {

std::expected<PlayMediaSpanRequest, std::string> PlayMediaSpanRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct PlayMediaSpanRequest");
  auto media_path = reader.required<std::string>("media_path");
  auto start_ms = reader.required<std::int64_t>("start_ms");
  auto end_ms = reader.required<std::int64_t>("end_ms");
  if (auto err = reader.error()) return std::unexpected(*err);
  return PlayMediaSpanRequest{std::move(media_path), start_ms, end_ms};
}

CommandResult<> play_media_span(AudioPlayer& player, const PlayMediaSpanRequest& req) {
  // Decoding has to succeed before the player is called; its message is passed on without a
  // prefix.
  auto wav = media_span_as_wav(req.media_path, req.start_ms, req.end_ms);
  if (!wav) return std::unexpected(CommandError::generic(wav.error().message));
  // No speed or options are given, so the player's defaults apply, unlike in play.
  if (!player.play_from_start(std::move(*wav))) {
    return std::unexpected(CommandError::generic("Failed to play: the audio player has stopped"));
  }
  return Json::object();
}

}  // namespace quillora
