// play and return_error through the command table, with the audio thread
// playing into an output that records what it would play.
#include <gtest/gtest.h>

#include "commands/play.hpp"
#include "domain/audio/audio_player.hpp"
#include "domain/library/library_zip.hpp"
#include "domain/settings/config.hpp"
#include "formats/sound/sound_decoder.hpp"
#include "support/audio_clips.hpp"
#include "support/desktop_app.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::call;
using testing::FakeAppHandle;
using testing::TempDir;

// Sends play and return_error through the command table and compares what comes out with the same
// library entries decoded directly. A successful call hands the clip to the audio player's thread,
// which decodes it and appends it to a PulledSink; the test then takes the device's part and pulls
// frames with render. Test and thread share that sink and a call log, so a test waits for the
// right number of "unpause" entries before it renders. Errors are checked in two shapes: plain
// strings for bad arguments, objects for failures inside a command.
const std::filesystem::path kFixtures = std::filesystem::path(QUILLORA_SOURCE_DIR) / "tests/fixtures/audio";
const std::filesystem::path kClips = kFixtures / "clips.quillora.zip";

// The first frames of an entry of the fixture library, decoded on their own.
std::vector<float> decoded_start(const std::string& entry, std::size_t frames) {
  // Gives an empty vector when the entry is missing or does not decode, which a caller comparing
  // with rendered frames sees as a mismatch.
  LibraryZip zip(kClips);
  auto bytes = zip.get_content(entry);
  if (!bytes) return {};
  auto clip = decode_clip(std::move(*bytes));
  if (!clip) return {};
  // The buffer starts as zeros, so frames past the end of a short clip read as silence, just as a
  // sink renders them.
  std::vector<float> out(frames * static_cast<std::size_t>((*clip)->channels()));
  (*clip)->read(out.data(), frames);
  return out;
}

class PlayCommand : public ::testing::Test {
 protected:
  // The sink and the log are declared before app, so they are already built when the player is
  // created here, and they are destroyed after app and its registry.
  PlayCommand() : app(std::nullopt) {
    app.registry().manage(std::make_shared<AudioPlayer>(create_audio_player(testing::hand_over(sink, log))));
    // The root does not exist, so only absolute library paths work until a test swaps the config;
    // settings is kept as a member for that.
    settings = std::make_shared<CommandEnvConfig>(std::make_unique<ConfigImpl>("/no/such/root", std::nullopt));
    app.registry().manage(settings);
  }

  Outcome play(const std::string& library_path, const std::string& sentence_id) {
    return call(app, "play", {{"req", {{"library_path", library_path}, {"sentence_id", sentence_id}}}});
  }
  // Waits until the thread has handled the n-th Play that decoded.
  void wait_for_clip(std::size_t n) { ASSERT_TRUE(log->wait_for("unpause", n)) << "clip " << n << " never arrived"; }
  std::vector<float> render(std::size_t frames) { return testing::render(sink, frames); }

  PulledSink sink{1};  // every fixture clip is mono
  std::shared_ptr<testing::CallLog> log = std::make_shared<testing::CallLog>();
  FakeAppHandle app;
  std::shared_ptr<CommandEnvConfig> settings;
};

// The ids name what the data is, yet each entry is stored as id + ".mp3", so the format has to be
// recognised from the bytes.
TEST_F(PlayCommand, EveryFormatStoredUnderAnMp3NamePlaysFromItsFirstSample) {
  std::size_t played = 0;
  for (std::string id : {"wav", "flac", "ogg", "mp3", "folder/chirp"}) {
    Outcome outcome = play(kClips.string(), id);
    ASSERT_TRUE(outcome) << id << ": " << outcome.error().dump();
    EXPECT_EQ(*outcome, Json::object());
    // The log is not reset between clips, so the n-th clip is awaited as the n-th "unpause".
    wait_for_clip(++played);
    auto expected = decoded_start(id + ".mp3", 2000);
    ASSERT_FALSE(expected.empty()) << id;
    EXPECT_EQ(render(2000), expected) << id;
  }
}

TEST_F(PlayCommand, TwoQuickCallsLeaveOnlyTheSecondClip) {
  ASSERT_TRUE(play(kClips.string(), "wav"));
  ASSERT_TRUE(play(kClips.string(), "folder/chirp"));
  // Rendering sooner could catch the first clip while the second is still being decoded.
  wait_for_clip(2);
  EXPECT_EQ(render(3200), decoded_start("folder/chirp.mp3", 3200));  // the whole 0.2 s chirp
  EXPECT_EQ(render(100), std::vector<float>(100, 0.0f)) << "nothing of the first clip follows";
  // Each play leaves five entries: "pause" and "clear" as commands of their own, then "pause",
  // "append" and "unpause" while the clip itself is handled.
  EXPECT_EQ(log->calls(), (std::vector<std::string>{"pause", "clear", "pause", "append", "unpause", "pause", "clear",
                                                    "pause", "append", "unpause"}));
}

TEST_F(PlayCommand, AFailedCallLeavesThePlayingClipUntouched) {
  ASSERT_TRUE(play(kClips.string(), "wav"));
  wait_for_clip(1);
  auto expected = decoded_start("wav.mp3", 1000);
  auto first = render(400);
  // Pulling 400 frames leaves the clip part-way, so any stray clear or restart by the failing
  // calls below would show in the frames after them.
  EXPECT_EQ(first, std::vector<float>(expected.begin(), expected.begin() + 400));

  struct Case {
    std::string library_path, sentence_id, message_start;
  };
  std::vector<Case> cases = {
      {kClips.string(), "s999", "Failed to get content: Zip("},
      {(kFixtures / "missing.quillora.zip").string(), "wav",
       R"(Failed to get content: Io(Os { code: 2, kind: NotFound, message: "No such file or directory" }))"},
      {(kFixtures / "tone.wav").string(), "wav", "Failed to get content: Zip("},
  };
  for (const Case& c : cases) {
    Outcome outcome = play(c.library_path, c.sentence_id);
    ASSERT_FALSE(outcome) << c.library_path;
    // The command itself failed here, so the error is an object with a name and a message, unlike
    // the plain string given for bad arguments.
    EXPECT_EQ(outcome.error()["name"], "Generic");
    EXPECT_TRUE(outcome.error()["message"].get<std::string>().starts_with(c.message_start))
        << outcome.error()["message"];
  }
  // One successful play logs "pause" twice, so a count of 2 means that the failed calls added
  // none.
  EXPECT_EQ(log->count("pause"), 2u) << "nothing was sent";
  auto rest = render(600);
  // Playback goes on at frame 400 and the next 600 frames complete the 1000 that were decoded for
  // comparison.
  EXPECT_EQ(rest, std::vector<float>(expected.begin() + 400, expected.end()));
}

TEST_F(PlayCommand, BytesNoDecoderTakesAreSurvivedAndTheNextClipPlays) {
  ::testing::internal::CaptureStderr();
  Outcome outcome = play(kClips.string(), "garbage");
  ASSERT_TRUE(outcome) << "decoding happens on the audio thread, after the call returned";
  ASSERT_TRUE(play(kClips.string(), "mp3"));
  // Undecodable bytes lead to no "unpause", so the first one belongs to the mp3 clip. By then the
  // thread has finished with the garbage and its message is in the captured output.
  wait_for_clip(1);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("audio: cannot play the clip"), std::string::npos) << errors;
  EXPECT_EQ(render(500), decoded_start("mp3.mp3", 500));
}

TEST_F(PlayCommand, ARelativeLibraryPathIsTakenUnderTheLibraryDirectory) {
  {
    // The lock is released at the end of this block, before play is called and the config is used
    // to place the relative path.
    auto lock = settings->config.lock();
    *lock = std::make_unique<ConfigImpl>(kFixtures.string(), std::nullopt);
  }
  ASSERT_TRUE(play("clips.quillora.zip", "ogg"));
  wait_for_clip(1);
  EXPECT_EQ(render(300), decoded_start("ogg.mp3", 300));
}

TEST_F(PlayCommand, AMissingFieldIsRefusedBeforeAnythingIsSent) {
  Outcome outcome = call(app, "play", {{"req", {{"library_path", kClips.string()}}}});
  ASSERT_FALSE(outcome);
  // Arguments that cannot be read give a bare string, not the object with a name that a failing
  // command gives.
  EXPECT_TRUE(outcome.error().is_string());
  EXPECT_NE(outcome.error().get<std::string>().find("missing field `sentence_id`"), std::string::npos)
      << outcome.error();
  EXPECT_TRUE(log->calls().empty());
}

// Frames the sink plays before its clip has ended, counted in blocks of 50.
std::size_t frames_until_the_end(PulledSink& sink) {
  std::size_t frames = 0;
  // Whole blocks are counted, so a clip of 120 frames gives 150. With nothing playing the result
  // is 0, so wait for the clip to arrive before calling this.
  for (; sink.playing(); frames += 50) testing::render(sink, 50);
  return frames;
}

TEST_F(PlayCommand, TheListeningSpeedReachesTheAudioThread) {
  auto decoded = decode_clip(*LibraryZip(kClips).get_content("wav.mp3"));
  ASSERT_TRUE(decoded);
  // The clip is mono, so the number of samples is also the number of frames.
  const std::size_t clip_frames = testing::read_all(**decoded).size();  // mono

  // At the normal speed the samples are the decoded ones, one for one.
  ASSERT_TRUE(call(app, "play",
                   {{"req", {{"library_path", kClips.string()}, {"sentence_id", "wav"}, {"playback_rate", 1.0}}}}));
  wait_for_clip(1);
  EXPECT_EQ(render(clip_frames), decoded_start("wav.mp3", clip_frames));

  // Slowed, the clip plays 1/speed times as long.
  ASSERT_TRUE(call(app, "play",
                   {{"req", {{"library_path", kClips.string()}, {"sentence_id", "wav"}, {"playback_rate", 0.5}}}}));
  wait_for_clip(2);
  // At speed 0.5 a clip of 5000 frames should last about 10000, give or take 200; the 2 percent
  // also absorbs the counting in blocks of 50.
  EXPECT_NEAR(static_cast<double>(frames_until_the_end(sink)), 2.0 * clip_frames, 0.02 * 2.0 * clip_frames);
}

TEST_F(PlayCommand, ARequestForPausesASpanOrRepeatsIsReadAndABadOneRefused) {
  // The extra fields are laid over a valid request. A null counts as a field left out, a span must
  // run forwards within 0 to 1, and a span that is present needs both of its ends.
  struct Case {
    Json extra;
    std::string refusal;  // empty: accepted
  } cases[] = {
      {{{"phrase_pauses", true}, {"span", {{"from_ratio", 0.2}, {"to_ratio", 0.6}}}, {"repeat_count", 2}}, ""},
      {{{"phrase_pauses", nullptr}, {"span", nullptr}, {"repeat_count", nullptr}}, ""},
      {{{"span", {{"from_ratio", 0.7}, {"to_ratio", 0.6}}}},
       "invalid `span`: expected 0 <= from_ratio <= to_ratio <= 1, got 0.7 and 0.6"},
      {{{"span", {{"from_ratio", 0.0}, {"to_ratio", 1.5}}}},
       "invalid `span`: expected 0 <= from_ratio <= to_ratio <= 1, got 0.0 and 1.5"},
      {{{"span", {{"from_ratio", 0.0}}}}, "missing field `to_ratio`"},
      {{{"repeat_count", 0}}, "invalid `repeat_count`: expected 1, 2 or 3, got 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra.dump());
    Json req = {{"library_path", kClips.string()}, {"sentence_id", "wav"}};
    // update overwrites or adds keys, so a null in the extra fields really reaches the parser as a
    // null.
    req.update(c.extra);
    auto parsed = PlayRequest::from_json(req);
    if (c.refusal.empty()) {
      // GoogleTest evaluates the streamed text only when the check fails, so error() is not
      // touched on a parsed request.
      EXPECT_TRUE(parsed) << parsed.error();
    } else {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error(), c.refusal);
    }
  }
  // The table above only shows that good requests are accepted; this one shows that the values
  // arrive in the right fields.
  auto full = PlayRequest::from_json({{"library_path", "a"},
                                      {"sentence_id", "b"},
                                      {"phrase_pauses", true},
                                      {"span", {{"from_ratio", 0.25}, {"to_ratio", 0.5}}},
                                      {"repeat_count", 3}});
  ASSERT_TRUE(full);
  EXPECT_TRUE(full->phrase_pauses);
  ASSERT_TRUE(full->span);
  EXPECT_EQ(full->span->from_ratio, 0.25);
  EXPECT_EQ(full->span->to_ratio, 0.5);
  EXPECT_EQ(full->repeat_count, 3);
}

TEST_F(PlayCommand, RepeatsPlayTheClipAgainAfterASecondOfSilence) {
  auto decoded = decode_clip(*LibraryZip(kClips).get_content("wav.mp3"));
  ASSERT_TRUE(decoded);
  const int rate = (*decoded)->sample_rate();
  const std::vector<float> once = testing::read_all(**decoded);
  ASSERT_TRUE(
      call(app, "play", {{"req", {{"library_path", kClips.string()}, {"sentence_id", "wav"}, {"repeat_count", 2}}}}));
  wait_for_clip(1);
  // One second of silence is as many frames as the sample rate. For a clip of n frames at rate r,
  // the expected sound is n + r + n frames long.
  const std::size_t gap = static_cast<std::size_t>(rate);
  std::vector<float> expected = once;
  expected.insert(expected.end(), gap, 0.0f);
  expected.insert(expected.end(), once.begin(), once.end());
  EXPECT_EQ(render(expected.size()), expected);
}

TEST_F(PlayCommand, AnInvalidSpeedIsRefusedAndNothingIsPlayed) {
  // Both limits are part of the range, and the number is shown as a double: the integer 0 is
  // reported as 0.0. A value of the wrong type gets a different message, with no range in it.
  struct Case {
    Json rate;
    std::string message;
  } cases[] = {
      {0.4, "invalid `playback_rate`: expected a speed from 0.5 to 1.0, got 0.4"},
      {1.5, "invalid `playback_rate`: expected a speed from 0.5 to 1.0, got 1.5"},
      {0, "invalid `playback_rate`: expected a speed from 0.5 to 1.0, got 0.0"},
      {"slow", "invalid type: string \"slow\", expected f64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate.dump());
    Outcome outcome = call(
        app, "play", {{"req", {{"library_path", kClips.string()}, {"sentence_id", "wav"}, {"playback_rate", c.rate}}}});
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), Json("invalid args `req` for command `play`: " + c.message));
  }
  // The speed is checked while the arguments are read, so not even the "pause" and "clear" that
  // precede a clip are sent.
  EXPECT_TRUE(log->calls().empty());
}

// return_error reads $HOME/quillora/quillora-eiken-1-01.quillora.zip.
class ReturnError : public PlayCommand {
 protected:
  ReturnError() {
    const char* home = std::getenv("HOME");
    old_home = home ? home : "";
    // The local variable hides the member of the same name, so this-> is needed to reach the
    // temporary directory.
    setenv("HOME", this->home.path().c_str(), 1);
  }
  // The destructor body runs before the members are destroyed, so HOME stops pointing at the
  // temporary directory before that is removed.
  ~ReturnError() override { setenv("HOME", old_home.c_str(), 1); }

  std::pair<Outcome, std::string> return_error() {
    ::testing::internal::CaptureStdout();
    // The outcome is held until the captured output has been fetched, which also ends the capture
    // when the command fails, as it does in both tests.
    Outcome outcome = call(app, "return_error");
    return {outcome, ::testing::internal::GetCapturedStdout()};
  }

  TempDir home;
  std::string old_home;
};

TEST_F(ReturnError, FailsWithTheLibraryErrorWhenTheTestLibraryIsAbsent) {
  auto [outcome, printed] = return_error();
  EXPECT_EQ(printed, "return error was called\n");
  ASSERT_FALSE(outcome);
  EXPECT_EQ(
      outcome.error(),
      Json({{"name", "Generic"},
            {"message",
             R"(Failed to get library: Io(Os { code: 2, kind: NotFound, message: "No such file or directory" }))"}}));
  EXPECT_TRUE(log->calls().empty());
}

TEST_F(ReturnError, PlaysTheFirstRecordingAndStillFailsWithDone) {
  std::filesystem::create_directories(home.path() / "quillora");
  // The fixture library is copied to the fixed path that the command reads, so its first recording
  // is the known wav clip.
  std::filesystem::copy_file(kClips, home.path() / "quillora" / "quillora-eiken-1-01.quillora.zip");
  auto [outcome, printed] = return_error();
  EXPECT_EQ(printed, "return error was called\n");
  ASSERT_FALSE(outcome);
  // The command reports an error even after sending the clip; the message "done" tells this ending
  // from a library that could not be read.
  EXPECT_EQ(outcome.error(), Json({{"name", "Generic"}, {"message", "done"}}));
  wait_for_clip(1);
  EXPECT_EQ(render(1000), decoded_start("wav.mp3", 1000));
}

}  // namespace
}  // namespace quillora
