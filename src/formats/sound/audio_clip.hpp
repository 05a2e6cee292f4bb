// The clip interface shared by the decoders, the converters and the outputs.
#pragma once

#include <cstddef>

namespace quillora {

// A decoded clip: interleaved 32-bit float frames produced on demand.
class AudioClip {
 public:
  virtual ~AudioClip() = default;
  virtual int channels() const = 0;
  virtual int sample_rate() const = 0;
  // Writes up to `frames` frames into out; fewer only at the end of the clip (0 once it ended).
  virtual std::size_t read(float* out, std::size_t frames) = 0;
};

}  // namespace quillora
