/*
 * Holds one clip at one speed together with its analysis, which is either under way in analyser_
 * or finished in analysed_. load only notes a request; the next step decides whether it needs a
 * start, later steps advance the analyser, and analysed finishes at once whatever is left.
 */
#include "domain/audio/loaded_clip.hpp"

#include "formats/sound/sound_decoder.hpp"
#include "formats/sound/time_stretch.hpp"

namespace quillora {

Result<std::unique_ptr<AudioClip>> LoadedClip::open(const Bytes& bytes, double playback_rate) {
  auto clip = decode_clip(bytes);
  if (clip && playback_rate != 1.0) clip = stretch_clip(std::move(*clip), playback_rate);
  return clip;
}

bool LoadedClip::holds(const Bytes& bytes, double playback_rate) const {
  // The pointer test spares a walk over the bytes when both sides share one buffer.
  return bytes_ && playback_rate_ == playback_rate && (bytes_ == bytes || *bytes_ == *bytes);
}

Result<> LoadedClip::start(Bytes bytes, double playback_rate) {
  // Recorded before decoding, so a clip that fails stays held with neither analyser nor result:
  // loading it again starts nothing, while analysed makes a new attempt.
  bytes_ = std::move(bytes);
  playback_rate_ = playback_rate;
  analyser_.reset();
  analysed_.reset();
  auto clip = open(bytes_, playback_rate_);
  if (!clip) return std::unexpected(clip.error());
  auto analyser = ClipAnalyser::start(std::move(*clip));
  if (!analyser) return std::unexpected(analyser.error());
  analyser_.emplace(std::move(*analyser));
  return {};
}

void LoadedClip::load(Bytes bytes, double playback_rate) { pending_ = Pending{std::move(bytes), playback_rate}; }

void LoadedClip::step() {
  if (pending_) {
    Pending pending = std::move(*pending_);
    pending_.reset();
    // A clip that cannot be read has nothing to analyse; a shaped playback
    // of it reports why.
    if (!holds(pending.bytes, pending.playback_rate)) (void)start(std::move(pending.bytes), pending.playback_rate);
    return;
  }
  if (analyser_ && !analyser_->step()) {
    analysed_.emplace(std::move(*analyser_).finish());
    analyser_.reset();
  }
}

Result<const AnalysedClip*> LoadedClip::analysed(Bytes bytes, double playback_rate) {
  // A request still waiting is dropped, or a later step would replace the clip asked for here.
  pending_.reset();
  if (!holds(bytes, playback_rate) || (!analyser_ && !analysed_)) {
    if (auto started = start(std::move(bytes), playback_rate); !started) return std::unexpected(started.error());
  }
  if (analyser_) {
    analysed_.emplace(std::move(*analyser_).finish());
    analyser_.reset();
  }
  return &*analysed_;
}

}  // namespace quillora
