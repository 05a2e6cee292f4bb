// Conversion of a clip's sample rate and channel count to an output's format.
#pragma once

#include <memory>

#include "base/error.hpp"
#include "formats/sound/audio_clip.hpp"

namespace quillora {

// The clip as it would sound at rate and channels, converted as it is read.
// The clip itself when it already has that format.
Result<std::unique_ptr<AudioClip>> convert_clip(std::unique_ptr<AudioClip> clip, int rate, int channels);

}  // namespace quillora
