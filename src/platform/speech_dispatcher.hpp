// The desktop speech service, speech-dispatcher, through libspeechd.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "model/tts.hpp"

namespace quillora {

// Connects to the speech service (starting it when needed) and begins listing
// its voices in the background. Fails when the service cannot be reached.
SpeechResult<std::unique_ptr<Synthesiser>> connect_speech_dispatcher();

// The base voice of every language of every output module (variants left
// out), each with the id "<module>/<voice name>". Opens a connection of its
// own, waiting up to connect_limit for it.
SpeechResult<std::vector<Voice>> list_speech_dispatcher_voices(std::chrono::seconds connect_limit);

}  // namespace quillora
