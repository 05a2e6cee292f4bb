// play: one sentence's recording, taken from its ZIP library, to the audio thread.
#pragma once

#include "commands/dispatcher.hpp"
#include "domain/audio/audio_player.hpp"
#include "domain/settings/config.hpp"

namespace quillora {

struct PlayRequest {
  std::string library_path;  // absolute, or relative to the library directory
  std::string sentence_id;
  double playback_rate = 1.0;  // optional; 0.5 to 1.0
  static std::expected<PlayRequest, std::string> from_json(const Json& value);
};

// Reads "<sentence_id>.mp3" from the archive and has it played from its
// start at the requested speed, cutting off the clip before. {} once queued; on failure nothing is
// sent, so a clip that is playing goes on.
CommandResult<> play(AudioPlayer& player, CommandEnvConfig& config, const PlayRequest& req);

}  // namespace quillora
