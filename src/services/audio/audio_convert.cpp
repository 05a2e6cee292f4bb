/*
 * Wraps a clip in another clip that resamples and remixes only as it is read. Each read moves
 * blocks from the source into an SDL stream until enough output is waiting, then takes that output
 * out. When the source ends, the total output length is worked out once and caps what is still
 * handed over. A clip already in the wanted format is passed through unwrapped.
 */
#include "services/audio/audio_convert.hpp"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/handle.hpp"

namespace quillora {

namespace {

using audio_stream_handle = handle<SDL_AudioStream*, SDL_FreeAudioStream>;

// Feeds the source through an SDL_AudioStream block by block. SDL 2.26 keeps
// back the last few hundred input frames at some ratios (8000 -> 48000 Hz
// loses 512) even when flushed, so the end of the source is followed by
// silence and the output is cut at the exact converted length.
class ConvertedClip final : public AudioClip {
 public:
  // The block size must come from source_, since the parameter source has already been moved from;
  // this relies on source_ being declared before block_.
  ConvertedClip(std::unique_ptr<AudioClip> source, audio_stream_handle stream, int rate, int channels)
      : source_(std::move(source)),
        stream_(std::move(stream)),
        rate_(rate),
        channels_(channels),
        block_(kBlockFrames * static_cast<std::size_t>(source_->channels())) {}

  int channels() const override { return channels_; }
  int sample_rate() const override { return rate_; }

  std::size_t read(float* out, std::size_t frames) override {
    const std::size_t frame_bytes = sizeof(float) * static_cast<std::size_t>(channels_);
    while (!flushed_ && available_frames() < frames) feed();
    std::size_t take = std::min(frames, available_frames());
    // The cap applies only after the flush: until then output_limit_ is still 0 and would end the
    // clip at once.
    if (flushed_) take = std::min(take, output_limit_ - delivered_);
    if (take == 0) return 0;
    int got = SDL_AudioStreamGet(stream_.get(), out, static_cast<int>(take * frame_bytes));
    std::size_t frames_got = got > 0 ? static_cast<std::size_t>(got) / frame_bytes : 0;
    delivered_ += frames_got;
    return frames_got;
  }

 private:
  static constexpr std::size_t kBlockFrames = 1024;

  // Counts whole output frames: 4096 waiting bytes of stereo float are 512 frames.
  std::size_t available_frames() const {
    return static_cast<std::size_t>(SDL_AudioStreamAvailable(stream_.get())) /
           (sizeof(float) * static_cast<std::size_t>(channels_));
  }

  void feed() {
    const std::size_t source_channels = static_cast<std::size_t>(source_->channels());
    std::size_t got = source_->read(block_.data(), kBlockFrames);
    bool ok = got == 0 || SDL_AudioStreamPut(stream_.get(), block_.data(),
                                             static_cast<int>(got * sizeof(float) * source_channels)) == 0;
    // Counted before the padding goes in, so the silence does not lengthen the output.
    input_frames_ += got;
    // A read shorter than a full block is taken as the end, so a source must fill every block
    // until it has no more frames.
    if (got == kBlockFrames && ok) return;
    // The end of the source (or a stream that refuses data): pad and drain.
    std::fill(block_.begin(), block_.end(), 0.0f);
    SDL_AudioStreamPut(stream_.get(), block_.data(), static_cast<int>(block_.size() * sizeof(float)));
    SDL_AudioStreamFlush(stream_.get());
    // Rounds up so a partial last frame is kept: 1000 frames from 44100 to 48000 Hz give 1088.4,
    // hence 1089. The product is formed in unsigned long long before dividing.
    output_limit_ = static_cast<std::size_t>(
        (static_cast<unsigned long long>(input_frames_) * static_cast<unsigned long long>(rate_) +
         static_cast<unsigned long long>(source_->sample_rate()) - 1) /
        static_cast<unsigned long long>(source_->sample_rate()));
    // Ends the loop in read(), which would otherwise keep asking an exhausted source for frames.
    flushed_ = true;
  }

  std::unique_ptr<AudioClip> source_;
  audio_stream_handle stream_;
  int rate_;
  int channels_;
  std::vector<float> block_;
  std::size_t input_frames_ = 0;
  std::size_t delivered_ = 0;
  std::size_t output_limit_ = 0;
  bool flushed_ = false;
};

}  // namespace

Result<std::unique_ptr<AudioClip>> convert_clip(std::unique_ptr<AudioClip> clip, int rate, int channels) {
  if (clip->sample_rate() == rate && clip->channels() == channels) return clip;
  audio_stream_handle stream;
  // SDL takes channel counts as Uint8, where 256 would wrap to 0; larger counts leave the stream
  // empty and end in the error below.
  if (clip->channels() <= 255 && channels <= 255) {
    stream.reset(SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(clip->channels()), clip->sample_rate(),
                                    AUDIO_F32SYS, static_cast<Uint8>(channels), rate));
  }
  if (!stream) {
    return std::unexpected(Error::generic("cannot convert " + std::to_string(clip->channels()) + " channels at " +
                                          std::to_string(clip->sample_rate()) + " Hz to " + std::to_string(channels) +
                                          " channels at " + std::to_string(rate) + " Hz: " + SDL_GetError()));
  }
  return std::make_unique<ConvertedClip>(std::move(clip), std::move(stream), rate, channels);
}

}  // namespace quillora
