/*
 * Measures a clip's loudness in short windows, marks those far below its speech level as quiet,
 * and derives the pauses, the parts between them and the speech time in each part. ClipAnalyser
 * first gathers the whole clip by repeated steps and then runs this analysis once in finish.
 * shaped_clip turns the result into a list of slices and silences, which SlicedClip plays from the
 * shared samples. find_pauses, lengthen_pauses and speech_span_frames work on samples the caller
 * holds instead. Positions are counted in frames and multiplied by the channel count where samples
 * are touched.
 */
#include "formats/sound/phrase_pauses.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillora {

namespace {

// Levels are measured over windows of this length.
constexpr int kWindowMs = 5;
// The speech level is the level this share of the sounding windows stay under.
constexpr double kSpeechPercentile = 0.9;
// Windows below this are digital silence, whatever the speech level.
constexpr double kFloorDb = -120.0;

struct Levels {
  std::size_t window_frames = 1;
  std::vector<double> db;  // one per window
};

Levels window_levels(std::span<const float> samples, int channels, int sample_rate) {
  Levels levels;
  const std::size_t ch = static_cast<std::size_t>(channels);
  // Integer division: 44100 Hz gives 220 frames. The lower bound of 1 matters for rates under 200
  // Hz, where a step of 0 would keep the loop below from advancing.
  levels.window_frames = std::max<std::size_t>(1, static_cast<std::size_t>(sample_rate) * kWindowMs / 1000);
  const std::size_t frames = samples.size() / ch;
  for (std::size_t start = 0; start < frames; start += levels.window_frames) {
    const std::size_t end = std::min(frames, start + levels.window_frames);
    double power = 0.0;
    for (std::size_t i = start * ch; i < end * ch; ++i) power += static_cast<double>(samples[i]) * samples[i];
    // The last window may be shorter than the rest, so the mean is taken over its own samples;
    // dividing by the full length would make it look quieter than it is.
    power /= static_cast<double>((end - start) * ch);
    // Power is a mean square, hence 10 and not 20 times the logarithm: a constant 0.01 has power
    // 0.0001 and level -40 dB. Zero has no logarithm and takes the floor.
    levels.db.push_back(power > 0.0 ? std::max(kFloorDb, 10.0 * std::log10(power)) : kFloorDb);
  }
  return levels;
}

double speech_level(const std::vector<double>& db) {
  std::vector<double> sounding;
  for (double level : db)
    if (level > kFloorDb) sounding.push_back(level);
  // For a silent clip the threshold then lies below the floor, so no window counts as quiet and no
  // pauses are found.
  if (sounding.empty()) return kFloorDb;
  // With 11 sounding windows the index is 0.9 * 10 = 9, the second loudest, so one loud click does
  // not set the level. It is never past the end, as the vector is not empty here.
  auto at =
      sounding.begin() + static_cast<std::ptrdiff_t>(kSpeechPercentile * static_cast<double>(sounding.size() - 1));
  std::nth_element(sounding.begin(), at, sounding.end());
  return *at;
}

std::vector<bool> quiet_windows(const std::vector<double>& db) {
  // A speech level of -20 dB makes everything at or below -50 dB quiet.
  const double threshold = speech_level(db) - kPauseDepthDb;
  std::vector<bool> quiet;
  quiet.reserve(db.size());
  for (double level : db) quiet.push_back(level <= threshold);
  return quiet;
}

// Turns runs of quiet windows into frame ranges. A run counts only with sounding windows on both
// sides, so the quiet ends of the clip are passed over.
std::vector<FrameRange> pauses_in(const Levels& levels, const std::vector<bool>& quiet, std::size_t frames,
                                  int sample_rate) {
  std::vector<FrameRange> pauses;
  // At 44100 Hz this is 5292 frames; with windows of 220 frames a run needs 25 windows (5500
  // frames), as 24 give only 5280.
  const std::size_t shortest = static_cast<std::size_t>(sample_rate) * kShortestPauseMs / 1000;
  std::size_t w = 0;
  while (w < quiet.size() && quiet[w]) ++w;  // quiet before the first speech
  while (w < quiet.size()) {
    if (!quiet[w]) {
      ++w;
      continue;
    }
    const std::size_t first = w;
    while (w < quiet.size() && quiet[w]) ++w;
    if (w == quiet.size()) break;  // quiet after the last speech
    FrameRange pause{first * levels.window_frames, std::min(frames, w * levels.window_frames)};
    if (pause.end - pause.begin >= shortest) pauses.push_back(pause);
  }
  return pauses;
}

struct SpeechParts {
  std::vector<FrameRange> parts;
  std::vector<double> speech;  // sounding windows in each part
};

// The parts, split in the middle of each pause, and each part's speech time:
// its windows that lie outside the pauses and the clip's quiet ends.
SpeechParts speech_parts(const Levels& levels, const std::vector<bool>& quiet, const std::vector<FrameRange>& pauses,
                         std::size_t frames) {
  SpeechParts out;
  std::size_t begin = 0;
  for (const FrameRange& pause : pauses) {
    // A pause at 1000..1400 is split at 1200. Each part begins where the one before ends, so
    // together they cover the clip without gap or overlap.
    const std::size_t middle = pause.begin + (pause.end - pause.begin) / 2;
    out.parts.push_back({begin, middle});
    begin = middle;
  }
  // Added even without pauses, so there is one part more than there are pauses.
  out.parts.push_back({begin, frames});
  out.speech.assign(out.parts.size(), 0.0);
  for (std::size_t w = 0; w < quiet.size(); ++w) {
    // Quiet windows add no speech time, even in stretches too short to be listed as a pause.
    if (quiet[w]) continue;
    const std::size_t frame = w * levels.window_frames;
    // Finds the first part ending after the window's first frame; a window starting exactly on a
    // border goes to the later part. The search relies on ends in ascending order, so the pauses
    // must be in order too.
    auto part = std::ranges::upper_bound(out.parts, frame, {}, &FrameRange::end);
    if (part == out.parts.end()) continue;
    out.speech[static_cast<std::size_t>(part - out.parts.begin())] += 1.0;
  }
  return out;
}

// From the part where the span of the speech time starts to the part where
// it ends; the whole clip when nothing in it sounds.
FrameRange span_frames(const std::vector<FrameRange>& parts, const std::vector<double>& speech, SpeechSpan span,
                       std::size_t frames) {
  double total = 0.0;
  for (double s : speech) total += s;
  if (parts.empty() || total == 0.0) return {0, frames};
  // Ratios become amounts of speech time, in windows. An end ratio below the start is raised to
  // it, so `to` is never less than `from`.
  const double from = std::clamp(span.from_ratio, 0.0, 1.0) * total;
  const double to = std::clamp(std::max(span.from_ratio, span.to_ratio), 0.0, 1.0) * total;
  std::size_t first = parts.size() - 1, last = parts.size() - 1;
  double before = 0.0;
  bool found_first = false;
  // With speech {10, 20, 10} and a span of 0.25..0.75, from is 10 and to is 30. The strict test
  // skips the first part, which ends at 10, and the inclusive one stops at the second, which ends
  // at 30, so only the middle part is taken. Equal comparisons on both sides would pull in a
  // neighbour that merely touches the span.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const double after = before + speech[i];
    if (!found_first && from < after) {
      first = i;
      found_first = true;
    }
    if (to <= after) {
      last = std::max(i, found_first ? first : i);
      break;
    }
    before = after;
  }
  // An empty span lying on a border, or one starting at the very end, never satisfies from <
  // after; the part before that point is then given whole.
  if (!found_first) first = last;
  return {parts[first].begin, parts[last].end};
}

}  // namespace

std::vector<FrameRange> find_pauses(std::span<const float> samples, int channels, int sample_rate) {
  if (channels < 1 || sample_rate < 1) return {};
  const Levels levels = window_levels(samples, channels, sample_rate);
  return pauses_in(levels, quiet_windows(levels.db), samples.size() / static_cast<std::size_t>(channels), sample_rate);
}

// The pauses must be in order and lie within the samples, since each copy runs from the last
// middle to the next.
std::vector<float> lengthen_pauses(std::span<const float> samples, int channels, const std::vector<FrameRange>& pauses,
                                   std::size_t added_frames) {
  const std::size_t ch = static_cast<std::size_t>(channels);
  std::vector<float> out;
  out.reserve(samples.size() + pauses.size() * added_frames * ch);
  std::size_t copied = 0;  // frames
  for (const FrameRange& pause : pauses) {
    const std::size_t middle = pause.begin + (pause.end - pause.begin) / 2;
    out.insert(out.end(), samples.begin() + static_cast<std::ptrdiff_t>(copied * ch),
               samples.begin() + static_cast<std::ptrdiff_t>(middle * ch));
    // The silence goes in the middle, so the fading end of one phrase and the onset of the next
    // stay untouched.
    out.insert(out.end(), added_frames * ch, 0.0f);
    copied = middle;
  }
  out.insert(out.end(), samples.begin() + static_cast<std::ptrdiff_t>(copied * ch), samples.end());
  return out;
}

FrameRange speech_span_frames(std::span<const float> samples, int channels, int sample_rate,
                              const std::vector<FrameRange>& pauses, SpeechSpan span) {
  const std::size_t frames = channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  // Without pauses there is a single part, so any span would give the whole clip and the level
  // analysis can be skipped.
  if (pauses.empty() || channels < 1 || sample_rate < 1) return {0, frames};
  const Levels levels = window_levels(samples, channels, sample_rate);
  const SpeechParts parts = speech_parts(levels, quiet_windows(levels.db), pauses, frames);
  return span_frames(parts.parts, parts.speech, span, frames);
}

// ---- The analysis a loaded clip keeps

namespace {

// Frames read per step.
constexpr std::size_t kBlockFrames = 16384;

}  // namespace

// The clip must not be null. Refusing zero channels here is what lets finish and
// AnalysedClip::frames divide by the channel count.
Result<ClipAnalyser> ClipAnalyser::start(std::unique_ptr<AudioClip> clip) {
  if (clip->channels() < 1 || clip->sample_rate() < 1) {
    return std::unexpected(Error::generic("the clip has no channels or no sample rate"));
  }
  return ClipAnalyser(std::move(clip));
}

bool ClipAnalyser::step() {
  if (ended_) return false;
  const std::size_t ch = static_cast<std::size_t>(clip_->channels());
  const std::size_t at = samples_.size();
  // The buffer grows by a full block so that the clip can write straight into it, and is then cut
  // back to what arrived.
  samples_.resize(at + kBlockFrames * ch);
  const std::size_t got = clip_->read(samples_.data() + at, kBlockFrames);
  samples_.resize(at + got * ch);
  // A short read means the end, as AudioClip promises. A clip of exactly 16384 frames needs a
  // second step, which reads 0.
  ended_ = got < kBlockFrames;
  return !ended_;
}

// Callable only on an rvalue because it uses the analyser up: the clip is released and the samples
// are moved into the result.
AnalysedClip ClipAnalyser::finish() && {
  while (step()) {
  }
  AnalysedClip out;
  out.channels = clip_->channels();
  out.sample_rate = clip_->sample_rate();
  // Channels and rate had to be read before this; the source is of no more use, and its resources
  // need not be held during the analysis.
  clip_.reset();
  samples_.shrink_to_fit();
  const Levels levels = window_levels(samples_, out.channels, out.sample_rate);
  const std::vector<bool> quiet = quiet_windows(levels.db);
  const std::size_t frames = samples_.size() / static_cast<std::size_t>(out.channels);
  out.pauses = pauses_in(levels, quiet, frames, out.sample_rate);
  SpeechParts parts = speech_parts(levels, quiet, out.pauses, frames);
  out.parts = std::move(parts.parts);
  out.part_speech = std::move(parts.speech);
  // Shared ownership lets the clips made from this analysis outlive it without copying the
  // samples.
  out.samples = std::make_shared<const std::vector<float>>(std::move(samples_));
  return out;
}

namespace {

// A stretch of a shaped clip: frames of the analysed samples, or silence.
struct Piece {
  std::size_t begin = 0;  // frames of the samples; unused for silence
  std::size_t frames = 0;
  bool silence = false;
};

// Plays its pieces one after the other from samples it shares with the analysis.
class SlicedClip final : public AudioClip {
 public:
  SlicedClip(std::shared_ptr<const std::vector<float>> samples, int channels, int sample_rate,
             std::vector<Piece> pieces)
      : samples_(std::move(samples)), pieces_(std::move(pieces)), channels_(channels), sample_rate_(sample_rate) {}
  int channels() const override { return channels_; }
  int sample_rate() const override { return sample_rate_; }
  // One call may cross several pieces: asked for 1000 frames with 600 left in a slice and silence
  // after it, it copies 600 and writes 400 zeros. piece_ and offset_ carry the place over to the
  // next call.
  std::size_t read(float* out, std::size_t frames) override {
    const std::size_t ch = static_cast<std::size_t>(channels_);
    std::size_t done = 0;
    while (done < frames && piece_ < pieces_.size()) {
      const Piece& piece = pieces_[piece_];
      const std::size_t n = std::min(frames - done, piece.frames - offset_);
      float* to = out + done * ch;
      if (piece.silence) {
        std::fill(to, to + n * ch, 0.0f);
      } else {
        std::memcpy(to, samples_->data() + (piece.begin + offset_) * ch, n * ch * sizeof(float));
      }
      done += n;
      offset_ += n;
      if (offset_ == piece.frames) {
        ++piece_;
        offset_ = 0;
      }
    }
    return done;
  }

 private:
  std::shared_ptr<const std::vector<float>> samples_;
  std::vector<Piece> pieces_;
  std::size_t piece_ = 0;
  std::size_t offset_ = 0;  // frames into the current piece
  int channels_;
  int sample_rate_;
};

}  // namespace

std::unique_ptr<AudioClip> shaped_clip(const AnalysedClip& analysed, const ClipShape& shape) {
  const std::size_t frames = analysed.frames();
  const FrameRange part =
      shape.span ? span_frames(analysed.parts, analysed.part_speech, *shape.span, frames) : FrameRange{0, frames};
  // Once: the part, split in the middle of each pause lying wholly inside it
  // with the added silence put there.
  std::vector<Piece> once;
  std::size_t from = part.begin;
  if (shape.phrase_pauses) {
    // 21600 frames at 48000 Hz.
    const std::size_t added = static_cast<std::size_t>(analysed.sample_rate) * kAddedPauseMs / 1000;
    for (const FrameRange& pause : analysed.pauses) {
      // The edges of a part lie in the middle of its bounding pauses, so those reach outside it
      // and get no added silence.
      if (pause.begin < part.begin || pause.end > part.end) continue;
      const std::size_t middle = pause.begin + (pause.end - pause.begin) / 2;
      once.push_back({from, middle - from});
      once.push_back({0, added, true});
      from = middle;
    }
  }
  once.push_back({from, part.end - from});
  std::vector<Piece> pieces;
  const std::size_t gap = static_cast<std::size_t>(analysed.sample_rate) * kRepeatGapMs / 1000;
  // A count of 3 gives clip, gap, clip, gap, clip; a count of zero or less still plays once.
  for (int round = 0; round < std::max(1, shape.repeat_count); ++round) {
    if (round > 0) pieces.push_back({0, gap, true});
    pieces.insert(pieces.end(), once.begin(), once.end());
  }
  std::erase_if(pieces, [](const Piece& piece) { return piece.frames == 0; });
  return std::make_unique<SlicedClip>(analysed.samples, analysed.channels, analysed.sample_rate, std::move(pieces));
}

Result<std::unique_ptr<AudioClip>> shape_clip(std::unique_ptr<AudioClip> clip, const ClipShape& shape) {
  // A plain shape hands the clip back unread, so it goes on streaming. One without channels or
  // rate falls through to get its error from start.
  if (shape.plain() && clip->channels() > 0 && clip->sample_rate() > 0) return clip;
  auto analyser = ClipAnalyser::start(std::move(clip));
  if (!analyser) return std::unexpected(analyser.error());
  return shaped_clip(std::move(*analyser).finish(), shape);
}

}  // namespace quillora
