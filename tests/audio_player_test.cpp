// The audio thread against an output that records what it would play: the
// Pause, Clear, Play sequence of every `play`, bad clips, and the sink itself.
#include <gtest/gtest.h>

#include "domain/audio/audio_player.hpp"
#include "support/audio_clips.hpp"
#include "support/desktop_app.hpp"

namespace quillora {
namespace {

using testing::make_wav;
using testing::ramp;

// Drives the audio player's thread with the commands that play sends, and then tests on its own
// the PulledSink it plays into. Commands are sent to the thread, which works through them in
// order, decoding clips and appending them to the sink, while a log records the calls made on it.
// The test waits on that log before it pulls frames with render, since sending a command does not
// mean that it has been carried out.
class AudioPlayerTest : public ::testing::Test {
 protected:
  AudioPlayerTest() : player(create_audio_player(testing::hand_over(sink, log))) {}

  // What `play` sends for one clip.
  void play(const std::vector<std::uint8_t>& bytes) {
    // The order counts: the old clip is silenced and dropped before the new one is queued,
    // otherwise the new one would play after it.
    ASSERT_TRUE(player->send(AudioCommand::pause()));
    ASSERT_TRUE(player->send(AudioCommand::clear()));
    ASSERT_TRUE(player->send(AudioCommand::play(bytes)));
  }

  std::vector<std::string> calls() { return log->calls(); }
  std::size_t count(const std::string& call) { return log->count(call); }
  void wait_for(const std::string& call, std::size_t times) {
    ASSERT_TRUE(log->wait_for(call, times)) << "the audio thread did not get to " << call;
  }
  std::vector<float> render(std::size_t frames) { return testing::render(sink, frames); }

  PulledSink sink{1};
  std::shared_ptr<testing::CallLog> log = std::make_shared<testing::CallLog>();
  std::optional<AudioPlayer> player;
};

TEST_F(AudioPlayerTest, TwoQuickPlaysLeaveOnlyTheSecondClipFromItsFirstSample) {
  auto first = ramp(4000, 100);
  auto second = ramp(4000, -100);
  play(make_wav(first, 8000, 1));
  play(make_wav(second, 8000, 1));
  wait_for("unpause", 2);

  // The extra 50 frames reach past the second clip, where a first clip left in the queue would be
  // heard.
  auto heard = render(4000 + 50);
  // Dividing by 32768 maps 16-bit samples to the float range of -1 to 1 that the sink renders.
  for (std::size_t i = 0; i < second.size(); ++i) ASSERT_FLOAT_EQ(heard[i], second[i] / 32768.0f) << "frame " << i;
  for (std::size_t i = second.size(); i < heard.size(); ++i) ASSERT_EQ(heard[i], 0.0f) << "nothing after the clip";
  EXPECT_EQ(calls(), (std::vector<std::string>{"pause", "clear", "pause", "append", "unpause", "pause", "clear",
                                               "pause", "append", "unpause"}));
}

TEST_F(AudioPlayerTest, TheSameClipPlayedAgainRestartsInsteadOfQueueing) {
  auto samples = ramp(2000, 7);
  auto bytes = make_wav(samples, 8000, 1);
  play(bytes);
  wait_for("unpause", 1);
  // Stops at frame 500 of 2000, so that a clip that carried on could be told from one that started
  // again.
  auto start = render(500);
  EXPECT_FLOAT_EQ(start[499], samples[499] / 32768.0f);

  play(bytes);
  wait_for("unpause", 2);
  auto again = render(2000);
  for (std::size_t i = 0; i < samples.size(); ++i) ASSERT_FLOAT_EQ(again[i], samples[i] / 32768.0f) << "frame " << i;
  EXPECT_EQ(render(10), std::vector<float>(10, 0.0f)) << "the clip is queued only once";
}

TEST_F(AudioPlayerTest, UndecodableBytesAreReportedAndTheNextClipPlays) {
  const std::string garbage = "this is not a sound file, just some text that no decoder accepts";
  ::testing::internal::CaptureStderr();
  play(std::vector<std::uint8_t>(garbage.begin(), garbage.end()));
  auto samples = ramp(100, 3);
  play(make_wav(samples, 8000, 1));
  // Only a clip that decodes is followed by "unpause", so seeing one means that the garbage before
  // it has been dealt with and its message printed.
  wait_for("unpause", 1);
  std::string errors = ::testing::internal::GetCapturedStderr();

  EXPECT_NE(errors.find("audio: cannot play the clip: "), std::string::npos) << errors;
  EXPECT_EQ(count("append"), 1u);
  auto heard = render(100);
  EXPECT_FLOAT_EQ(heard[42], samples[42] / 32768.0f);
}

TEST_F(AudioPlayerTest, PauseAloneSilencesAndKeepsThePosition) {
  auto samples = ramp(1000, 5);
  play(make_wav(samples, 8000, 1));
  wait_for("unpause", 1);
  render(300);
  ASSERT_TRUE(player->send(AudioCommand::pause()));
  // Playing the clip has already logged "pause" twice, so the third is the one sent just above.
  wait_for("pause", 3);
  EXPECT_EQ(render(100), std::vector<float>(100, 0.0f));
  // Called on the sink directly, not through the thread. The next frame is 300, because the 100
  // silent frames took nothing from the clip.
  sink.unpause();
  EXPECT_FLOAT_EQ(render(1)[0], samples[300] / 32768.0f);
}

TEST(AudioPlayer, KeepsServingWithoutAnOutputDevice) {
  // The factory yields a null output, as when no device can be opened. The sends below must still
  // succeed, so the thread has to go on taking commands without one.
  AudioPlayer player = create_audio_player([] { return std::unique_ptr<AudioOutput>(); });
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(player.send(AudioCommand::pause()));
    EXPECT_TRUE(player.send(AudioCommand::clear()));
    EXPECT_TRUE(player.send(AudioCommand::play(make_wav(ramp(10, 1), 8000, 1))));
  }
}

// The sink on its own: what a device pulling from it hears.
class PulledSinkTest : public ::testing::Test {
 protected:
  std::vector<float> render(std::size_t frames) {
    // Filled with -1 so that silence counts only if render writes the zeros itself; two samples
    // are needed for each stereo frame.
    std::vector<float> out(frames * 2, -1.0f);
    sink.render(out.data(), frames);
    return out;
  }
  PulledSink sink{2};
};

TEST_F(PulledSinkTest, PlaysClipsOneAfterTheOtherThenSilence) {
  sink.append(testing::constant_clip(3, 2, 0.25f));
  sink.append(testing::constant_clip(2, 2, 0.5f));
  EXPECT_TRUE(sink.playing());
  // Seven stereo frames are 14 samples: three frames of 0.25, two of 0.5, then two of silence once
  // both clips have run out.
  EXPECT_EQ(render(7),
            (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0}));
  EXPECT_FALSE(sink.playing());
}

TEST_F(PulledSinkTest, ClearDropsQueuedAndPlayingClips) {
  auto released = std::make_shared<int>(0);
  sink.append(testing::constant_clip(100, 2, 0.25f, released));
  sink.append(testing::constant_clip(100, 2, 0.5f, released));
  // Puts the first clip part-way through with the second still queued, so clear has one of each to
  // drop.
  render(10);
  sink.clear();
  EXPECT_EQ(*released, 2) << "both clips were let go before clear returned";
  EXPECT_EQ(render(2), std::vector<float>(4, 0.0f));
  EXPECT_FALSE(sink.playing());
}

}  // namespace
}  // namespace quillora
