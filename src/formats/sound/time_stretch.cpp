#include "formats/sound/time_stretch.hpp"

#include <soundtouch/SoundTouch.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace quillora {

namespace {

// Feeds the source through SoundTouch block by block. At the source's end the
// stretcher is flushed once, which gives out the remaining frames and cuts the
// output at the stretched length.
class StretchedClip final : public AudioClip {
 public:
  StretchedClip(std::unique_ptr<AudioClip> source, double speed)
      : source_(std::move(source)), block_(kBlockFrames * static_cast<std::size_t>(source_->channels())) {
    stretcher_.setSampleRate(static_cast<unsigned>(source_->sample_rate()));
    stretcher_.setChannels(static_cast<unsigned>(source_->channels()));
    stretcher_.setTempo(speed);
  }

  int channels() const override { return source_->channels(); }
  int sample_rate() const override { return source_->sample_rate(); }

  std::size_t read(float* out, std::size_t frames) override {
    const std::size_t channels = static_cast<std::size_t>(source_->channels());
    std::size_t done = 0;
    while (done < frames) {
      done += stretcher_.receiveSamples(out + done * channels, static_cast<unsigned>(frames - done));
      if (done == frames || flushed_) break;
      feed();
    }
    return done;
  }

 private:
  static constexpr std::size_t kBlockFrames = 4096;

  void feed() {
    std::size_t got = source_->read(block_.data(), kBlockFrames);
    if (got > 0) stretcher_.putSamples(block_.data(), static_cast<unsigned>(got));
    if (got < kBlockFrames) {
      stretcher_.flush();
      flushed_ = true;
    }
  }

  std::unique_ptr<AudioClip> source_;
  soundtouch::SoundTouch stretcher_;
  std::vector<float> block_;
  bool flushed_ = false;
};

}  // namespace

Result<std::unique_ptr<AudioClip>> stretch_clip(std::unique_ptr<AudioClip> clip, double speed) {
  if (clip->channels() < 1 || clip->sample_rate() < 1) {
    return std::unexpected(Error::generic("the clip has no channels or no sample rate"));
  }
  try {
    return std::make_unique<StretchedClip>(std::move(clip), speed);
  } catch (const std::exception& e) {
    // SoundTouch refuses settings it cannot serve (too many channels) by throwing.
    return std::unexpected(Error::generic(std::string("cannot slow the clip down: ") + e.what()));
  }
}

}  // namespace quillora
