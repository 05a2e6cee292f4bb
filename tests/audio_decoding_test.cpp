// Decoding clips by content, converting them to an output's format, and the
// outputs themselves (the silent one and SDL's, on its dummy driver).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "formats/sound/sound_decoder.hpp"
#include "services/audio/audio_convert.hpp"
#include "services/audio/null_output.hpp"
#include "services/audio/sdl_output.hpp"
#include "support/audio_clips.hpp"
#include "support/desktop_app.hpp"

namespace quillora {
namespace {

using testing::read_all;
using testing::read_fixture;

// Feeds sound files to decode_clip, passes decoded clips on to convert_clip, and lets the silent
// and the SDL output consume clips made in memory. Decoding and conversion are judged by channel
// count, rate, length and sample values. The outputs are judged by when they let a clip go: a test
// clip adds one to a shared counter at that moment, and the tests wait for that counter or compare
// it after clear.
float peak(const std::vector<float>& samples) {
  float top = 0;
  for (float s : samples) top = std::max(top, std::abs(s));
  return top;
}

struct Fixture {
  const char* file;
};

class DecodeFixture : public ::testing::TestWithParam<Fixture> {};

// A quarter second of a 440 Hz tone at half volume, 22050 Hz mono, in every format.
TEST_P(DecodeFixture, DecodesFromContent) {
  auto bytes = read_fixture(GetParam().file);
  ASSERT_FALSE(bytes.empty()) << "missing fixture " << GetParam().file;
  auto clip = decode_clip(std::move(bytes));
  ASSERT_TRUE(clip) << clip.error().debug();
  EXPECT_EQ((*clip)->channels(), 1);
  EXPECT_EQ((*clip)->sample_rate(), 22050);
  auto samples = read_all(**clip);
  // Lossy codecs add a little padding at either end.
  EXPECT_GE(samples.size(), 5512u);
  // A quarter second at 22050 Hz is 5512.5 samples, so the lower bound asks for the whole tone and
  // the upper one leaves about 0.11 s for padding.
  EXPECT_LE(samples.size(), 8000u);
  EXPECT_NEAR(peak(samples), 0.5f, 0.1f);
  EXPECT_EQ((*clip)->read(samples.data(), 10), 0u) << "an ended clip stays ended";
}

// The last argument names each case after its file. GoogleTest accepts only letters, digits and
// underscores there, so "tone-id3.mp3" becomes "tone_id3_mp3".
INSTANTIATE_TEST_SUITE_P(FourFormats, DecodeFixture,
                         ::testing::Values(Fixture{"tone.wav"}, Fixture{"tone.flac"}, Fixture{"tone.ogg"},
                                           Fixture{"tone.mp3"}, Fixture{"tone-id3.mp3"}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           for (char& c : name) {
                             // The cast matters because std::isalnum is undefined for negative
                             // values, which a plain char can hold.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(DecodeClip, RefusesDataInNoneOfTheFourFormats) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const std::string text = "quillora.yaml is not a sound";
  std::vector<Case> cases = {
      {"empty", {}},
      {"text", {text.begin(), text.end()}},
      {"a truncated WAV header", {'R', 'I', 'F', 'F', 0x10, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"AIFF, which libsndfile reads but the application does not promise", read_fixture("tone.aiff")},
  };
  // The loop variable is not const because the bytes are moved out of each case into the decoder.
  for (auto& c : cases) {
    auto clip = decode_clip(std::move(c.bytes));
    ASSERT_FALSE(clip) << c.what;
    EXPECT_EQ(clip.error().kind(), Error::Kind::Generic) << c.what;
  }
}

TEST(ConvertClip, ResamplesAndDuplicatesChannelsLazily) {
  auto clip = decode_clip(read_fixture("tone.wav"));
  ASSERT_TRUE(clip);
  auto converted = convert_clip(std::move(*clip), 48000, 2);
  ASSERT_TRUE(converted) << converted.error().debug();
  EXPECT_EQ((*converted)->channels(), 2);
  EXPECT_EQ((*converted)->sample_rate(), 48000);
  auto samples = read_all(**converted);
  std::size_t frames = samples.size() / 2;
  // 5512 frames at 22050 Hz come to about 11999 at 48000 Hz; the tolerance of 200 frames is
  // roughly 4 ms.
  EXPECT_NEAR(static_cast<double>(frames), 5512.0 * 48000 / 22050, 200.0);
  // Samples are interleaved, so i and i + 1 are the two channels of one frame, equal because the
  // source is mono.
  for (std::size_t i = 0; i < samples.size(); i += 2) ASSERT_FLOAT_EQ(samples[i], samples[i + 1]) << "frame " << i / 2;
  EXPECT_NEAR(peak(samples), 0.5f, 0.1f);
}

TEST(ConvertClip, KeepsTheWholeClipAtEveryRatio) {
  // Each 0.25 s of a ramp, so that a lost end would show in the last frames.
  for (int rate : {8000, 11025, 16000, 22050, 24000, 44100, 48000}) {
    auto samples = testing::ramp(static_cast<std::size_t>(rate / 4), 3);
    auto clip = decode_clip(testing::make_wav(samples, rate, 1));
    ASSERT_TRUE(clip);
    auto converted = convert_clip(std::move(*clip), 48000, 2);
    ASSERT_TRUE(converted);
    auto out = read_all(**converted);
    // A quarter second is 12000 frames at 48000 Hz. Rates that 4 does not divide start a little
    // short: 11025 Hz gives 2756 samples, worth about 11998.9 frames, hence the tolerance of one.
    EXPECT_NEAR(static_cast<double>(out.size() / 2), 12000.0, 1.0) << rate << " Hz";
    // Near the end the output still follows the input.
    std::size_t at = 11900;
    // Maps output frame 11900 back to its input sample: at 8000 Hz that is 11900 * 8000 / 48000 =
    // 1983 of 2000. Multiplying before dividing keeps the integer result exact to the sample.
    float expected = samples[at * static_cast<std::size_t>(rate) / 48000] / 32768.0f;
    EXPECT_NEAR(out[at * 2], expected, 0.01f) << rate << " Hz";
  }
}

TEST(ConvertClip, LeavesAClipInTheTargetFormatAlone) {
  auto clip = testing::constant_clip(10, 2, 0.5f);
  // Taken before the move, to show below that the very same object comes back and not an equal
  // copy.
  AudioClip* original = clip.get();
  auto same = convert_clip(std::move(clip), 8000, 2);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->get(), original);
}

TEST(NullOutput, ConsumesAClipAtRealTimeSpeed) {
  auto output = open_null_output();
  auto released = std::make_shared<int>(0);
  // A constant clip of 0.25 s at 8 kHz that says when the output lets it go.
  auto start = std::chrono::steady_clock::now();
  output->append(testing::constant_clip(2000, 1, 0.1f, released));
  ASSERT_TRUE(testing::eventually([&] { return *released == 1; }));
  // Only a lower bound is checked, so a slow machine cannot fail it; 200 of the 250 ms leaves room
  // for the last block being taken early.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

TEST(NullOutput, HoldsAPausedClipUntilCleared) {
  auto output = open_null_output();
  auto released = std::make_shared<int>(0);
  output->pause();
  output->append(testing::constant_clip(100, 1, 0.1f, released));
  // The clip lasts 100 / 8000 s = 12.5 ms, so an output that ignored the pause would have finished
  // it well within this sleep.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(*released, 0);
  output->clear();
  // Read without waiting: the clip must be gone by the time clear returns.
  EXPECT_EQ(*released, 1);
}

// Sets an environment variable for the length of a scope and then puts the old state back,
// removing the variable if it was unset before. The name is kept as a pointer, so it must outlive
// the object; the tests pass literals.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string because the pointer from getenv may not survive the
    // setenv that follows.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SdlOutput, PlaysOnTheDefaultDevice) {
  // Set before the output is opened and declared before it, so the output is destroyed while the
  // variable still holds.
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  auto output = open_sdl_output();
  ASSERT_TRUE(output);
  auto released = std::make_shared<int>(0);
  output->append(testing::constant_clip(800, 1, 0.1f, released));  // 0.1 s
  output->unpause();
  EXPECT_TRUE(testing::eventually([&] { return *released == 1; })) << "the device pulled the clip to its end";
  output->pause();
  output->append(testing::constant_clip(800, 1, 0.1f, released));
  output->clear();
  // The second clip was appended after a pause, so it is clear that lets it go, again before
  // returning.
  EXPECT_EQ(*released, 2);
}

TEST(SdlOutput, ReportsAMissingDeviceAndGivesNoOutput) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  ::testing::internal::CaptureStderr();
  auto output = open_sdl_output();
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(output);
  EXPECT_NE(errors.find("audio: no audio output"), std::string::npos) << errors;
}

}  // namespace
}  // namespace quillora
