/*
 * Plays one sentence's clip out of a library archive. The request is parsed with its optional
 * speed, pauses, part and repeats; then the archive path is built from the shared settings, the
 * clip is read into memory and its bytes are handed to the audio player.
 */
#include "commands/play.hpp"

#include "domain/library/library_zip.hpp"
#include "domain/settings/playback_rate.hpp"

namespace quillora {

namespace {

// {"from_ratio": 0..1, "to_ratio": 0..1}, from_ratio not after to_ratio.
struct SpanRequest {
  SpeechSpan span;
  static std::expected<SpanRequest, std::string> from_json(const Json& value) {
    RecordReader reader(value, "struct SpanRequest");
    auto from = reader.required<double>("from_ratio");
    auto to = reader.required<double>("to_ratio");
    if (reader.error()) return std::unexpected(*reader.error());
    // Written as a negated whole so that a NaN, for which each comparison is false, is refused
    // too. Equal ends pass: 0.25 to 0.25 is accepted, 0.6 to 0.4 is not.
    if (!(from >= 0.0 && to <= 1.0 && from <= to)) {
      return std::unexpected("invalid `span`: expected 0 <= from_ratio <= to_ratio <= 1, got " + Json(from).dump() +
                             " and " + Json(to).dump());
    }
    return SpanRequest{{from, to}};
  }
};

}  // namespace

std::expected<PlayRequest, std::string> PlayRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct PlayRequest");
  auto library_path = reader.required<std::string>("library_path");
  auto sentence_id = reader.required<std::string>("sentence_id");
  auto rate = optional_playback_rate(reader);
  if (!rate) return std::unexpected(rate.error());
  auto phrase_pauses = reader.optional<bool>("phrase_pauses");
  auto span = reader.optional<SpanRequest>("span");
  auto repeats = optional_repeat_count(reader);
  if (!repeats) return std::unexpected(repeats.error());
  // Unwraps the parsed record into the type the player takes; with no "span" it stays empty and no
  // part is singled out.
  std::optional<SpeechSpan> speech_span;
  if (span) speech_span = span->span;
  return PlayRequest{
      std::move(library_path), std::move(sentence_id), *rate, phrase_pauses.value_or(false), speech_span, *repeats};
}

CommandResult<> play(AudioPlayer& player, CommandEnvConfig& config, const PlayRequest& req) {
  auto settings = config.config.lock();
  // An absolute library path replaces the root; a relative one is taken under it.
  std::filesystem::path archive = std::filesystem::path((*settings)->library_root_path()) / req.library_path;
  LibraryZip library(archive);
  // The clip is read completely before the player is called, which is why a missing entry cannot
  // disturb what is playing.
  auto content = library.get_content(req.sentence_id + ".mp3");
  if (!content) return std::unexpected(CommandError::generic("Failed to get content: " + content.error().debug()));
  // The bytes are moved to the player, so content must not be used after this call.
  if (!player.play_from_start(std::move(*content), req.playback_rate,
                              {req.phrase_pauses, req.span, req.repeat_count})) {
    return std::unexpected(CommandError::generic("Failed to play: the audio player has stopped"));
  }
  return Json::object();
}

}  // namespace quillora
