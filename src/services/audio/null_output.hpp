// An output that makes no sound but consumes clips at real-time speed, so
// that queueing, pausing and clearing behave as they do on a device.
#pragma once

#include <memory>

#include "domain/audio/audio_player.hpp"

namespace quillora {

// 48 kHz stereo, pulled in 20 ms blocks by a thread of its own.
std::unique_ptr<AudioOutput> open_null_output();

}  // namespace quillora
