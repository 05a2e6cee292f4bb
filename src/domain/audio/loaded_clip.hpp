// The clip the audio thread played last, and its analysis, made in the
// thread's idle time once the clip is playing: a phrase replay, or a playback
// with lengthened pauses, of that clip at that speed then only slices the
// analysed samples instead of decoding the whole clip before it can start.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/error.hpp"
#include "formats/sound/audio_clip.hpp"
#include "formats/sound/phrase_pauses.hpp"

namespace quillora {

class LoadedClip {
 public:
  using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

  // The clip as it plays: decoded, and slowed with its pitch kept below 1.0
  // (at 1.0 no stretcher is in the path). A Generic error for bytes that are
  // no clip.
  static Result<std::unique_ptr<AudioClip>> open(const Bytes& bytes, double playback_rate);

  // Makes these bytes at this speed the loaded clip, analysed from the next
  // step unless it is the loaded clip already (which that step tells).
  void load(Bytes bytes, double playback_rate);
  // Whether steps are left to take.
  bool analysing() const { return pending_ || analyser_; }
  // Takes the analysis one block further.
  void step();
  // The analysis of these bytes at this speed: the loaded clip's, finished
  // now when still under way; for another clip, made now (and that clip is
  // then the loaded one). Valid until the next call.
  Result<const AnalysedClip*> analysed(Bytes bytes, double playback_rate);

 private:
  bool holds(const Bytes& bytes, double playback_rate) const;
  Result<> start(Bytes bytes, double playback_rate);

  struct Pending {
    Bytes bytes;
    double playback_rate;
  };
  std::optional<Pending> pending_;  // loaded, not yet compared with the clip held
  Bytes bytes_;
  double playback_rate_ = 1.0;
  std::optional<ClipAnalyser> analyser_;
  std::optional<AnalysedClip> analysed_;
};

}  // namespace quillora
