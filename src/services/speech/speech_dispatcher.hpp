// The desktop speech service, speech-dispatcher, through libspeechd.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "domain/speech/synthesiser.hpp"

namespace quillora {

// The synthesiser of the speech service, at once: it connects (starting the
// service when needed) on a thread of its own, after connect_after or as soon
// as a call needs the service, whichever comes first (at once when no voice
// list is kept, which the first voices() call needs); such calls wait for the
// connection, within its time limit, and fail with its error. Fails at once
// only when no service can be reached at all: nothing listens on its socket
// and its program is not installed to start one. The voices are listed in the
// background and kept in kept_voices_file, when given; the list kept there by
// an earlier start answers until the listing has, without a connection.
SpeechResult<std::unique_ptr<Synthesiser>> connect_speech_dispatcher(
    std::optional<std::filesystem::path> kept_voices_file,
    std::chrono::milliseconds connect_after = std::chrono::milliseconds(0));

// The base voice of every language of every output module (variants left
// out), each with the id "<module>/<voice name>". Opens a connection of its
// own, waiting up to connect_limit for it.
SpeechResult<std::vector<Voice>> list_speech_dispatcher_voices(std::chrono::seconds connect_limit);

}  // namespace quillora
