// Pauses between phrases in a decoded clip: finding the clip's own pauses,
// lengthening each by a stretch of silence, and cutting out the part of the
// clip that holds a share of its speech; the analysis a loaded clip keeps
// for these.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/error.hpp"
#include "formats/sound/audio_clip.hpp"

namespace quillora {

// A pause is at least this long...
inline constexpr int kShortestPauseMs = 120;
// ...and stays at least this far under the clip's speech level.
inline constexpr double kPauseDepthDb = 30.0;
// The silence added to every pause.
inline constexpr int kAddedPauseMs = 450;

// Frames [begin, end) of a clip.
struct FrameRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const FrameRange&) const = default;
};

// A share of a clip's speech time, 0..1 each, from <= to.
struct SpeechSpan {
  double from_ratio = 0.0;
  double to_ratio = 1.0;
};

// The pauses inside the interleaved samples, in order: quiet stretches of at
// least kShortestPauseMs whose level stays kPauseDepthDb under the speech
// level. Quiet before the first and after the last speech is not a pause.
std::vector<FrameRange> find_pauses(std::span<const float> samples, int channels, int sample_rate);

// The samples with `added_frames` frames of silence put into the middle of
// each pause; every original sample is kept, in order.
std::vector<float> lengthen_pauses(std::span<const float> samples, int channels, const std::vector<FrameRange>& pauses,
                                   std::size_t added_frames);

// The pause-bounded part of the clip holding the span of its speech time:
// from the part where the span starts to the part where it ends. Parts meet
// in the middle of their pause. The whole clip when it has no pauses.
FrameRange speech_span_frames(std::span<const float> samples, int channels, int sample_rate,
                              const std::vector<FrameRange>& pauses, SpeechSpan span);

// The silence between two repeats of a clip.
inline constexpr int kRepeatGapMs = 1000;

// How a clip is shaped after decoding and any slowing.
struct ClipShape {
  bool phrase_pauses = false;
  std::optional<SpeechSpan> span;
  int repeat_count = 1;
  bool plain() const { return !phrase_pauses && !span && repeat_count <= 1; }
};

// A clip read whole, with where its pauses and its speech lie. Made once for
// a loaded clip, so that each shaped playback of it only picks slices.
struct AnalysedClip {
  std::shared_ptr<const std::vector<float>> samples;  // interleaved
  int channels = 0;
  int sample_rate = 0;
  std::vector<FrameRange> pauses;
  // The pause-bounded parts (meeting in the middle of each pause) and the
  // speech time in each, in level windows.
  std::vector<FrameRange> parts;
  std::vector<double> part_speech;
  std::size_t frames() const { return samples->size() / static_cast<std::size_t>(channels); }
};

// Reads a clip whole a block at a time, so that the reading can be spread
// between other work, then analyses it.
class ClipAnalyser {
 public:
  // A Generic error for a clip without channels or rate.
  static Result<ClipAnalyser> start(std::unique_ptr<AudioClip> clip);
  // Reads one more block; false once the clip has been read to its end.
  bool step();
  // Reads what is left, then finds the pauses and the speech.
  AnalysedClip finish() &&;

 private:
  explicit ClipAnalyser(std::unique_ptr<AudioClip> clip) : clip_(std::move(clip)) {}
  std::unique_ptr<AudioClip> clip_;
  std::vector<float> samples_;
  bool ended_ = false;
};

// The analysed clip's span (when given) with its pauses lengthened (when
// asked), repeat_count times with kRepeatGapMs of silence between. The clip
// reads from the analysed samples, which it shares: nothing is copied.
std::unique_ptr<AudioClip> shaped_clip(const AnalysedClip& analysed, const ClipShape& shape);

// Reads the clip whole, analyses it and gives shaped_clip. A Generic error
// for a clip without channels or rate.
Result<std::unique_ptr<AudioClip>> shape_clip(std::unique_ptr<AudioClip> clip, const ClipShape& shape);

}  // namespace quillora
