// The desktop speech service, speech-dispatcher, through libspeechd.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "model/tts.hpp"

namespace quillora {

// Connects to the speech service (starting it when needed). Fails when the
// service cannot be reached. The voices are listed in the background and kept
// in kept_voices_file, when given; the list kept there by an earlier start
// answers until the listing has.
SpeechResult<std::unique_ptr<Synthesiser>> connect_speech_dispatcher(
    std::optional<std::filesystem::path> kept_voices_file);

// The base voice of every language of every output module (variants left
// out), each with the id "<module>/<voice name>". Opens a connection of its
// own, waiting up to connect_limit for it.
SpeechResult<std::vector<Voice>> list_speech_dispatcher_voices(std::chrono::seconds connect_limit);

}  // namespace quillora
