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
  levels.window_frames = std::max<std::size_t>(1, static_cast<std::size_t>(sample_rate) * kWindowMs / 1000);
  const std::size_t frames = samples.size() / ch;
  for (std::size_t start = 0; start < frames; start += levels.window_frames) {
    const std::size_t end = std::min(frames, start + levels.window_frames);
    double power = 0.0;
    for (std::size_t i = start * ch; i < end * ch; ++i) power += static_cast<double>(samples[i]) * samples[i];
    power /= static_cast<double>((end - start) * ch);
    levels.db.push_back(power > 0.0 ? std::max(kFloorDb, 10.0 * std::log10(power)) : kFloorDb);
  }
  return levels;
}

double speech_level(const std::vector<double>& db) {
  std::vector<double> sounding;
  for (double level : db)
    if (level > kFloorDb) sounding.push_back(level);
  if (sounding.empty()) return kFloorDb;
  auto at =
      sounding.begin() + static_cast<std::ptrdiff_t>(kSpeechPercentile * static_cast<double>(sounding.size() - 1));
  std::nth_element(sounding.begin(), at, sounding.end());
  return *at;
}

std::vector<bool> quiet_windows(const std::vector<double>& db) {
  const double threshold = speech_level(db) - kPauseDepthDb;
  std::vector<bool> quiet;
  quiet.reserve(db.size());
  for (double level : db) quiet.push_back(level <= threshold);
  return quiet;
}

}  // namespace

std::vector<FrameRange> find_pauses(std::span<const float> samples, int channels, int sample_rate) {
  std::vector<FrameRange> pauses;
  if (channels < 1 || sample_rate < 1) return pauses;
  const Levels levels = window_levels(samples, channels, sample_rate);
  const std::vector<bool> quiet = quiet_windows(levels.db);
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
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
    out.insert(out.end(), added_frames * ch, 0.0f);
    copied = middle;
  }
  out.insert(out.end(), samples.begin() + static_cast<std::ptrdiff_t>(copied * ch), samples.end());
  return out;
}

FrameRange speech_span_frames(std::span<const float> samples, int channels, int sample_rate,
                              const std::vector<FrameRange>& pauses, SpeechSpan span) {
  const std::size_t frames = channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  if (pauses.empty() || channels < 1 || sample_rate < 1) return {0, frames};
  // The parts, split in the middle of each pause.
  std::vector<FrameRange> parts;
  std::size_t begin = 0;
  for (const FrameRange& pause : pauses) {
    const std::size_t middle = pause.begin + (pause.end - pause.begin) / 2;
    parts.push_back({begin, middle});
    begin = middle;
  }
  parts.push_back({begin, frames});
  // Each part's speech time: its frames that lie outside the pauses and the clip's quiet ends.
  const Levels levels = window_levels(samples, channels, sample_rate);
  const std::vector<bool> quiet = quiet_windows(levels.db);
  std::vector<double> speech(parts.size(), 0.0);
  double total = 0.0;
  for (std::size_t w = 0; w < quiet.size(); ++w) {
    if (quiet[w]) continue;
    const std::size_t frame = w * levels.window_frames;
    auto part = std::ranges::upper_bound(parts, frame, {}, &FrameRange::end);
    if (part == parts.end()) continue;
    speech[static_cast<std::size_t>(part - parts.begin())] += 1.0;
    total += 1.0;
  }
  if (total == 0.0) return {0, frames};
  const double from = std::clamp(span.from_ratio, 0.0, 1.0) * total;
  const double to = std::clamp(std::max(span.from_ratio, span.to_ratio), 0.0, 1.0) * total;
  std::size_t first = parts.size() - 1, last = parts.size() - 1;
  double before = 0.0;
  bool found_first = false;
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
  if (!found_first) first = last;
  return {parts[first].begin, parts[last].end};
}

namespace {

// A clip held whole in memory.
class HeldClip final : public AudioClip {
 public:
  HeldClip(std::vector<float> samples, int channels, int sample_rate)
      : samples_(std::move(samples)), channels_(channels), sample_rate_(sample_rate) {}
  int channels() const override { return channels_; }
  int sample_rate() const override { return sample_rate_; }
  std::size_t read(float* out, std::size_t frames) override {
    const std::size_t ch = static_cast<std::size_t>(channels_);
    const std::size_t left = (samples_.size() - position_) / ch;
    const std::size_t n = std::min(frames, left);
    std::memcpy(out, samples_.data() + position_, n * ch * sizeof(float));
    position_ += n * ch;
    return n;
  }

 private:
  std::vector<float> samples_;
  std::size_t position_ = 0;
  int channels_;
  int sample_rate_;
};

std::vector<float> read_whole(AudioClip& clip) {
  const std::size_t ch = static_cast<std::size_t>(clip.channels());
  constexpr std::size_t kBlock = 16384;
  std::vector<float> samples;
  for (;;) {
    const std::size_t at = samples.size();
    samples.resize(at + kBlock * ch);
    const std::size_t got = clip.read(samples.data() + at, kBlock);
    samples.resize(at + got * ch);
    if (got < kBlock) return samples;
  }
}

}  // namespace

Result<std::unique_ptr<AudioClip>> shape_clip(std::unique_ptr<AudioClip> clip, const ClipShape& shape) {
  const int channels = clip->channels(), rate = clip->sample_rate();
  if (channels < 1 || rate < 1) return std::unexpected(Error::generic("the clip has no channels or no sample rate"));
  if (shape.plain()) return clip;
  std::vector<float> samples = read_whole(*clip);
  clip.reset();
  const std::size_t ch = static_cast<std::size_t>(channels);
  std::vector<FrameRange> pauses = find_pauses(samples, channels, rate);
  if (shape.span) {
    const FrameRange part = speech_span_frames(samples, channels, rate, pauses, *shape.span);
    samples = std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(part.begin * ch),
                                 samples.begin() + static_cast<std::ptrdiff_t>(part.end * ch));
    // The pauses that lie wholly inside the part, moved to its start.
    std::vector<FrameRange> inside;
    for (const FrameRange& pause : pauses) {
      if (pause.begin >= part.begin && pause.end <= part.end)
        inside.push_back({pause.begin - part.begin, pause.end - part.begin});
    }
    pauses = std::move(inside);
  }
  if (shape.phrase_pauses) {
    samples = lengthen_pauses(samples, channels, pauses, static_cast<std::size_t>(rate) * kAddedPauseMs / 1000);
  }
  if (shape.repeat_count > 1) {
    const std::vector<float> once = std::move(samples);
    const std::size_t gap = static_cast<std::size_t>(rate) * kRepeatGapMs / 1000 * ch;
    samples.clear();
    samples.reserve(once.size() * static_cast<std::size_t>(shape.repeat_count) +
                    gap * static_cast<std::size_t>(shape.repeat_count - 1));
    for (int round = 0; round < shape.repeat_count; ++round) {
      if (round > 0) samples.insert(samples.end(), gap, 0.0f);
      samples.insert(samples.end(), once.begin(), once.end());
    }
  }
  return std::make_unique<HeldClip>(std::move(samples), channels, rate);
}

}  // namespace quillora
