// The sink on the default output device, through SDL2 audio.
#pragma once

#include <memory>

#include "domain/audio/audio_player.hpp"

namespace quillora {

// Opens the default output device at its own rate and channel count. When
// that fails it says why on standard error and returns nullptr.
std::unique_ptr<AudioOutput> open_sdl_output();

}  // namespace quillora
