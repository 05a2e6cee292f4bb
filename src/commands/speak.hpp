// speak and list_voices: the speech synthesiser, reached from the page.
#pragma once

#include "commands/dispatcher.hpp"
#include "domain/settings/config.hpp"
#include "domain/speech/synthesiser.hpp"

namespace quillora {

struct SpeakRequest {
  std::string text;
  double playback_rate = 1.0;  // optional; 0.5 to 1.0
  bool phrase_pauses = false;  // optional: a pause between the phrases
  int repeat_count = 1;        // optional: 1 to 3 times, 1 s between
  static std::expected<SpeakRequest, std::string> from_json(const Json& value);
};

// Speaks the text with the configured voice at the requested speed, cutting
// off speech in progress. Null.
CommandResult<> speak(CommandEnvTts& tts, CommandEnvConfig& config, const SpeakRequest& req);
// {"voices": [Voice...], "default_voice_id": id or null}: the voices without
// the excluded identifiers, and the one that speaks when none is chosen.
CommandResult<> list_voices(CommandEnvTts& tt);

}  // namespace quillora
