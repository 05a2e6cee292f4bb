// The hosts' audio outputs and speech synthesisers.
#pragma once

#include <chrono>

#include "domain/backends.hpp"

namespace quillora {

// The default output device and the desktop speech service, which is
// connected to after speech_connect_after or at the first call that needs it.
Backends system_backends(std::chrono::milliseconds speech_connect_after = std::chrono::milliseconds(0));
// An output that makes no sound but consumes clips at real-time speed.
AudioOutputFactory null_audio_output();
// A deterministic synthesiser that makes no sound and writes one
// "fake speech: voice <id or default>: <text>" line per utterance to standard error
// (", speed <rate>" after the voice when slowed).
SynthesiserFactory fake_synthesiser();

}  // namespace quillora
