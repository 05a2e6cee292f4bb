// play_media_span: a stretch of a recording or video the learner picked,
// decoded on the audio worker and played through the audio thread.
#pragma once

#include <cstdint>
#include <string>

#include "commands/dispatcher.hpp"
#include "domain/audio/audio_player.hpp"

namespace quillora {

struct PlayMediaSpanRequest {
  std::string media_path;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  static std::expected<PlayMediaSpanRequest, std::string> from_json(const Json& value);
};

// Decodes the media from start_ms to end_ms (seeking to the start; at most
// kMaxPreviewMs) and has it played from its beginning, cutting off whatever
// played before. {} once queued; on failure nothing is sent.
CommandResult<> play_media_span(AudioPlayer& player, const PlayMediaSpanRequest& req);

}  // namespace quillora
