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
  bool phrase_pauses = false;  // optional: each pause of the clip lengthened
  // Optional: only the pause-bounded part of the clip holding this share of its speech.
  std::optional<SpeechSpan> span;
  int repeat_count = 1;  // optional: 1 to 3 times, 1 s between
  static std::expected<PlayRequest, std::string> from_json(const Json& value);
};

// Reads "<sentence_id>.mp3" from the archive and has it played from its
// start at the requested speed (its part and lengthened pauses when asked), cutting off the clip before. {} once
// queued; on failure nothing is sent, so a clip that is playing goes on.
CommandResult<> play(AudioPlayer& player, CommandEnvConfig& config, const PlayRequest& req);

}  // namespace quillora
