// A synthesiser for tests and the devhost: a fixed voice list, no sound, and
// one line on standard error per utterance.
#pragma once

#include <memory>
#include <vector>

#include "domain/speech/synthesiser.hpp"

namespace quillora {

// In order: an excluded identifier, a Female voice, a voice without gender, a Male voice.
std::vector<Voice> fake_voices();

// Writes "fake speech: voice <id or default>: <text>" for every utterance;
// below the normal speed "fake speech: voice <id or default>, speed 0.8: <text>".
std::unique_ptr<Synthesiser> make_fake_synthesiser();

}  // namespace quillora
