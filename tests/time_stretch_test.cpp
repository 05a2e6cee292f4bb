// Slowing a clip down with its pitch kept: on a generated 440 Hz tone the
// output lasts 1/speed times as long and keeps its frequency.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "formats/sound/sound_decoder.hpp"
#include "formats/sound/time_stretch.hpp"
#include "support/audio_clips.hpp"

namespace quillora {
namespace {

constexpr int kRate = 44100;
constexpr double kTone = 440.0;

// One second of a 440 Hz sine at half scale, the same in every channel.
std::vector<std::uint8_t> one_second_tone(int channels) {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < kRate; ++i) {
    auto value = static_cast<std::int16_t>(16000.0 * std::sin(2.0 * std::numbers::pi * kTone * i / kRate));
    for (int c = 0; c < channels; ++c) samples.push_back(value);
  }
  return testing::make_wav(samples, kRate, channels);
}

// The tone's frequency in one channel, from its upward zero crossings over
// the middle four fifths (the ends hold the stretcher's fade in and out).
double frequency_of(const std::vector<float>& interleaved, int channels, int channel) {
  const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
  const std::size_t first = frames / 10, last = frames - frames / 10;
  auto at = [&](std::size_t frame) { return interleaved[frame * static_cast<std::size_t>(channels) + channel]; };
  std::size_t first_crossing = 0, last_crossing = 0, crossings = 0;
  for (std::size_t i = first + 1; i < last; ++i) {
    if (at(i - 1) < 0.0f && at(i) >= 0.0f) {
      if (crossings == 0) first_crossing = i;
      last_crossing = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return static_cast<double>(crossings - 1) * kRate / static_cast<double>(last_crossing - first_crossing);
}

TEST(TimeStretch, ASlowedToneLastsLongerAtTheSamePitch) {
  struct Case {
    double speed;
    int channels;
  } cases[] = {{0.5, 1}, {0.7, 1}, {0.9, 1}, {0.5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "speed " << c.speed << ", channels " << c.channels);
    auto decoded = decode_clip(one_second_tone(c.channels));
    ASSERT_TRUE(decoded) << decoded.error().debug();
    auto stretched = stretch_clip(std::move(*decoded), c.speed);
    ASSERT_TRUE(stretched) << stretched.error().debug();
    EXPECT_EQ((*stretched)->channels(), c.channels);
    EXPECT_EQ((*stretched)->sample_rate(), kRate);

    std::vector<float> out = testing::read_all(**stretched);
    const double frames = static_cast<double>(out.size()) / c.channels;
    const double expected_frames = kRate / c.speed;
    EXPECT_NEAR(frames, expected_frames, expected_frames * 0.02);
    for (int channel = 0; channel < c.channels; ++channel) {
      EXPECT_NEAR(frequency_of(out, c.channels, channel), kTone, kTone * 0.02) << "channel " << channel;
    }
  }
}

TEST(TimeStretch, AClipTheStretcherCannotTakeIsRefused) {
  auto stretched = stretch_clip(testing::constant_clip(100, 0, 0.5f), 0.5);
  ASSERT_FALSE(stretched);
  EXPECT_EQ(stretched.error().kind(), Error::Kind::Generic);
}

}  // namespace
}  // namespace quillora
