// The hosts' audio outputs and speech synthesisers.
#pragma once

#include "host_backends.hpp"

namespace quillora {

// The default output device and the desktop speech service.
Backends system_backends();
// An output that makes no sound but consumes clips at real-time speed.
AudioOutputFactory null_audio_output();
// A deterministic synthesiser that makes no sound and writes one
// "fake speech: voice <id or default>: <text>" line per utterance to standard error
// (", speed <rate>" after the voice when slowed).
SynthesiserFactory fake_synthesiser();

}  // namespace quillora
