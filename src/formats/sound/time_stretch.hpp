// Slowing a clip down with its pitch kept (time-stretching).
#pragma once

#include <memory>

#include "base/error.hpp"
#include "formats/sound/audio_clip.hpp"

namespace quillora {

// The clip played at `speed` (0.5 lasts twice as long) at the same pitch,
// stretched as it is read. A Generic error for a clip the stretcher cannot
// take (no channels, more than it supports, no sample rate).
Result<std::unique_ptr<AudioClip>> stretch_clip(std::unique_ptr<AudioClip> clip, double speed);

}  // namespace quillora
