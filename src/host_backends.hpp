// The platform pieces a host plugs into the start-up: where audio goes, which
// synthesiser speaks, and which program opens URLs and folders.
#pragma once

#include <functional>
#include <memory>

#include "audio.hpp"
#include "model/tts.hpp"
#include "opener.hpp"

namespace quillora {

using OpenerFactory = std::function<std::shared_ptr<Opener>()>;

struct Backends {
  AudioOutputFactory open_audio_output;
  SynthesiserFactory create_synthesiser;
  OpenerFactory create_opener;
};

}  // namespace quillora
