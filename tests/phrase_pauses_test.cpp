// Pauses between phrases, on speech made by espeak-ng with known breaks: the
// pauses are found, each grows by 450 ms with every other sample kept, speech
// without pauses is left alone, and slowing and lengthening combine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "base/process.hpp"
#include "domain/audio/audio_player.hpp"
#include "formats/sound/phrase_pauses.hpp"
#include "formats/sound/sound_decoder.hpp"
#include "formats/sound/time_stretch.hpp"
#include "support/audio_clips.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

// Samples of all channels are interleaved, so a frame is one sample per channel. channels must be
// set before frames() is called, since it divides by it.
struct Decoded {
  std::vector<float> samples;
  int channels = 0;
  int rate = 0;
  std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
  double ms(std::size_t frames) const { return 1000.0 * static_cast<double>(frames) / rate; }
};

// clip.read counts in frames while the vectors count in samples, hence the factor of channels in
// the buffer size and in the part copied. A read of zero frames ends the loop.
std::vector<float> read_all(AudioClip& clip) {
  std::vector<float> out;
  std::vector<float> block(4096 * static_cast<std::size_t>(clip.channels()));
  while (std::size_t got = clip.read(block.data(), 4096))
    out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got * clip.channels()));
  return out;
}

Decoded decoded(std::unique_ptr<AudioClip> clip) {
  Decoded d{{}, clip->channels(), clip->sample_rate()};
  d.samples = read_all(*clip);
  return d;
}

// "I went to the station | and then I took the train | to the city." with
// breaks of 300 and 400 ms, as WAV bytes; empty when espeak-ng is missing.
std::vector<std::uint8_t> speech_with_breaks() {
  testing::TempDir dir;
  const auto path = dir / "speech.wav";
  // The -m option makes espeak-ng interpret the SSML breaks instead of speaking the tags, and -w
  // writes a WAV file instead of playing it.
  auto ran = run_capturing_errors(
      "espeak-ng",
      {"-m", "-w", path.string(),
       "<speak>I went to the station<break time=\"300ms\"/>and then I took the train<break time=\"400ms\"/>to the "
       "city.</speak>"},
      std::chrono::seconds(20));
  // The checks run from the outside in, because each one dereferences what the one before has
  // established.
  if (!ran || !*ran || !(*ran)->succeeded()) return {};
  std::ifstream in(path, std::ios::binary);
  // The returned vector is filled before the locals are destroyed, so the file is read in full
  // before its temporary directory goes.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PhrasePauses : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = speech_with_breaks();
    // Skipping in SetUp also skips the test body, so the tests below can rely on speech_ being
    // filled.
    if (bytes_.empty()) GTEST_SKIP() << "espeak-ng is not installed";
    auto clip = decode_clip(bytes_);
    ASSERT_TRUE(clip) << clip.error().debug();
    speech_ = decoded(std::move(*clip));
  }
  Decoded shaped(double speed, ClipShape shape) { return shaped(bytes_, speed, shape); }
  // Decodes the bytes afresh on each call, which makes its result an independent reference for
  // what the player produces.
  static Decoded shaped(const std::vector<std::uint8_t>& bytes, double speed, ClipShape shape) {
    auto clip = decode_clip(bytes);
    EXPECT_TRUE(clip);
    // Stretching comes before shaping, so the pauses are lengthened by 450 ms of played time. The
    // other way round, half speed would turn the added silence into 900 ms.
    if (speed != 1.0) clip = stretch_clip(std::move(*clip), speed);
    auto out = shape_clip(std::move(*clip), shape);
    EXPECT_TRUE(out);
    return decoded(std::move(*out));
  }
  std::vector<std::uint8_t> bytes_;
  Decoded speech_;
};

TEST_F(PhrasePauses, TheBreaksAreThePausesAndEachGrowsBy450msWithEveryOtherSampleKept) {
  auto pauses = find_pauses(speech_.samples, speech_.channels, speech_.rate);
  ASSERT_EQ(pauses.size(), 2u);
  // The limits sit 20 ms below the breaks of 300 and 400 ms written into the speech, leaving room
  // for where the detector puts the edges.
  EXPECT_GE(speech_.ms(pauses[0].end - pauses[0].begin), 280.0);
  EXPECT_GE(speech_.ms(pauses[1].end - pauses[1].begin), 380.0);

  Decoded longer = shaped(1.0, {.phrase_pauses = true, .span = std::nullopt, .repeat_count = 1});
  auto grown = find_pauses(longer.samples, longer.channels, longer.rate);
  ASSERT_EQ(grown.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    double added = longer.ms(grown[i].end - grown[i].begin) - speech_.ms(pauses[i].end - pauses[i].begin);
    EXPECT_NEAR(added, 450.0, 20.0) << "pause " << i;
  }
  // Taking the inserted silence out again gives the original, sample for sample.
  const std::size_t added = static_cast<std::size_t>(speech_.rate) * kAddedPauseMs / 1000;
  // The expected growth is the exact frame count, not a tolerance: at 22,050 Hz, 450 ms truncates
  // to 9,922 frames for each of the two pauses.
  ASSERT_EQ(longer.frames(), speech_.frames() + 2 * added);
  // shift is the silence inserted so far, the distance between a frame in the original and the
  // same frame in the longer clip; next is the pause still to be reached. Using frames as sample
  // indexes relies on the speech being mono.
  std::size_t shift = 0;
  std::size_t next = 0;
  for (std::size_t frame = 0; frame < speech_.frames(); ++frame) {
    // Silence goes in at the middle of a pause, so the natural sound at both its edges is kept. A
    // pause from 1,000 to 7,000 would be split before frame 4,000.
    if (next < pauses.size() && frame == pauses[next].begin + (pauses[next].end - pauses[next].begin) / 2) {
      for (std::size_t k = 0; k < added; ++k) ASSERT_EQ(longer.samples[frame + shift + k], 0.0f);
      shift += added;
      ++next;
    }
    ASSERT_EQ(longer.samples[frame + shift], speech_.samples[frame]) << "frame " << frame;
  }
}

TEST_F(PhrasePauses, SpeechWithThePausesRemovedIsLeftSampleForSample) {
  auto pauses = find_pauses(speech_.samples, speech_.channels, speech_.rate);
  std::vector<float> joined;
  std::size_t at = 0;
  // Copies the stretch between the end of the last pause and the start of this one; what follows
  // the final pause is added after the loop.
  for (const FrameRange& pause : pauses) {
    joined.insert(joined.end(), speech_.samples.begin() + static_cast<std::ptrdiff_t>(at),
                  speech_.samples.begin() + static_cast<std::ptrdiff_t>(pause.begin));
    at = pause.end;
  }
  joined.insert(joined.end(), speech_.samples.begin() + static_cast<std::ptrdiff_t>(at), speech_.samples.end());
  EXPECT_TRUE(find_pauses(joined, 1, speech_.rate).empty());
  // With no pauses found, the added length of 9,922 frames must have no effect and the samples
  // come back identical.
  EXPECT_EQ(lengthen_pauses(joined, 1, find_pauses(joined, 1, speech_.rate), 9922), joined);
}

// Compares lengthened slow speech with slow speech that wasn't lengthened. A difference still near
// 450 ms, not 900, shows that the added silence isn't stretched.
TEST_F(PhrasePauses, SlowingAndLengtheningCombine) {
  Decoded slowed = shaped(0.5, {});
  Decoded both = shaped(0.5, {.phrase_pauses = true, .span = std::nullopt, .repeat_count = 1});
  auto slow_pauses = find_pauses(slowed.samples, slowed.channels, slowed.rate);
  auto both_pauses = find_pauses(both.samples, both.channels, both.rate);
  ASSERT_EQ(slow_pauses.size(), 2u);
  ASSERT_EQ(both_pauses.size(), 2u);
  EXPECT_NEAR(slowed.ms(slowed.frames()), 2.0 * speech_.ms(speech_.frames()), 50.0);
  for (std::size_t i = 0; i < 2; ++i) {
    double added =
        both.ms(both_pauses[i].end - both_pauses[i].begin) - slowed.ms(slow_pauses[i].end - slow_pauses[i].begin);
    EXPECT_NEAR(added, 450.0, 20.0) << "pause " << i;
  }
}

TEST_F(PhrasePauses, ASpanOfTheSpeechPlaysThePausesBoundedPartHoldingIt) {
  auto pauses = find_pauses(speech_.samples, speech_.channels, speech_.rate);
  ASSERT_EQ(pauses.size(), 2u);
  // The middles of the pauses are the cut points, so a part includes half of the pause on either
  // side of it.
  auto middle = [](const FrameRange& p) { return p.begin + (p.end - p.begin) / 2; };
  struct Case {
    SpeechSpan span;
    FrameRange expected;
  } cases[] = {
      {{0.0, 1.0}, {0, speech_.frames()}},
      {{0.0, 0.05}, {0, middle(pauses[0])}},
      {{0.45, 0.5}, {middle(pauses[0]), middle(pauses[1])}},
      {{0.45, 1.0}, {middle(pauses[0]), speech_.frames()}},
      {{0.97, 1.0}, {middle(pauses[1]), speech_.frames()}},
      {{1.0, 1.0}, {middle(pauses[1]), speech_.frames()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.span.from_ratio << ".." << c.span.to_ratio);
    EXPECT_EQ(speech_span_frames(speech_.samples, 1, speech_.rate, pauses, c.span), c.expected);
  }
  // Played, the middle part is those frames as they are.
  Decoded part = shaped(1.0, {.phrase_pauses = false, .span = SpeechSpan{0.45, 0.5}, .repeat_count = 1});
  std::vector<float> expected(speech_.samples.begin() + static_cast<std::ptrdiff_t>(middle(pauses[0])),
                              speech_.samples.begin() + static_cast<std::ptrdiff_t>(middle(pauses[1])));
  EXPECT_EQ(part.samples, expected);
}

// 0.6 s of tone, 0.3 s of silence and 0.6 s of tone at 22.05 kHz, as WAV bytes.
std::vector<std::uint8_t> two_tones() {
  constexpr int kRate = 22050;
  std::vector<std::int16_t> samples;
  auto tone = [&] {
    // A square wave with a period of 50 samples, 441 Hz, lasting 13,230 samples. With 6,615
    // samples of silence between the tones, the clip has 33,075 in all, and a span from 0.6 starts
    // right where the second tone does.
    for (int i = 0; i < kRate * 6 / 10; ++i) samples.push_back(static_cast<std::int16_t>(i % 50 < 25 ? 9000 : -9000));
  };
  tone();
  samples.insert(samples.end(), kRate * 3 / 10, 0);
  tone();
  return testing::make_wav(samples, kRate, 1);
}

// Through the audio thread: once a clip has been heard, a phrase replay of it
// slices the analysis kept with it, and plays what shaping a fresh decoding
// gives, sample for sample; another speed or another clip is never served
// from that analysis.
TEST_F(PhrasePauses, APhraseReplayOfTheLoadedClipPlaysWhatAFreshShapingGives) {
  PulledSink sink{1};
  auto log = std::make_shared<testing::CallLog>();
  AudioPlayer player = create_audio_player(testing::hand_over(sink, log));
  const std::vector<std::uint8_t> tones = two_tones();
  const ClipShape phrase{.phrase_pauses = true, .span = SpeechSpan{0.45, 0.5}, .repeat_count = 1};
  // bytes is a reference, so the clips it names must outlive the steps.
  struct Step {
    const char* what;
    const std::vector<std::uint8_t>& bytes;
    double speed;
    ClipShape shape;
  } steps[] = {
      {"the sentence heard", bytes_, 1.0, {}},
      {"its phrase", bytes_, 1.0, phrase},
      {"its phrase twice", bytes_, 1.0, {.phrase_pauses = false, .span = SpeechSpan{0.45, 0.5}, .repeat_count = 2}},
      {"its phrase slowed", bytes_, 0.5, phrase},
      {"another clip's phrase, not heard before",
       tones,
       1.0,
       {.phrase_pauses = false, .span = SpeechSpan{0.6, 1.0}, .repeat_count = 1}},
      {"the first clip's whole with its pauses lengthened",
       bytes_,
       1.0,
       {.phrase_pauses = true, .span = std::nullopt, .repeat_count = 1}},
  };
  std::size_t played = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(player.play_from_start(step.bytes, step.speed, step.shape));
    // Waiting for a running total, not just for one call, keeps an earlier step's unpause from
    // being taken for this one's.
    ASSERT_TRUE(log->wait_for("unpause", ++played));
    // While a clip is heard, the thread analyses it between commands.
    if (step.shape.plain()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<float> expected = shaped(step.bytes, step.speed, step.shape).samples;
    expected.insert(expected.end(), 10, 0.0f);  // and nothing after it
    EXPECT_EQ(testing::render(sink, expected.size()), expected);
  }
}

}  // namespace
}  // namespace quillora
