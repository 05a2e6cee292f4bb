// The platform pieces a host plugs into the start-up: where audio goes, which
// synthesiser speaks, and which program opens URLs and folders.
#pragma once

#include <functional>
#include <memory>

#include "domain/audio/audio_player.hpp"
#include "domain/opener.hpp"
#include "domain/speech/synthesiser.hpp"

namespace quillora {

using OpenerFactory = std::function<std::shared_ptr<Opener>()>;

struct Backends {
  AudioOutputFactory open_audio_output;
  SynthesiserFactory create_synthesiser;
  OpenerFactory create_opener;
};

}  // namespace quillora
