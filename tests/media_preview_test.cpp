// The preview of a library from a recording: a sentence's span decoded by
// seeking into the media (the same samples as decoding from the start), its
// bound and its errors, the play command that hands it to the audio thread,
// and the warnings for sentences the recording is too short for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "domain/library/media_preview.hpp"
#include "formats/media/media_audio_reader.hpp"
#include "formats/media/mp3_encoder.hpp"
#include "formats/sound/sound_decoder.hpp"
#include "support/audio_clips.hpp"
#include "support/desktop_app.hpp"
#include "support/fake_app_handle.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::TempDir;

constexpr int kRate = 22050;  // a rate MP3 has, so nothing is resampled

// A clip that can't be decoded comes back as an empty vector, so the callers' size and position
// checks fail instead of reading through an empty result. The channel and rate checks are EXPECTs
// because ASSERT can't be used in a function that returns a value.
std::vector<float> decoded(std::vector<std::uint8_t> bytes) {
  auto clip = decode_clip(std::move(bytes));
  if (!clip) return {};
  EXPECT_EQ((*clip)->channels(), 1);
  EXPECT_EQ((*clip)->sample_rate(), kRate);
  return testing::read_all(**clip);
}

// Every sample different from its neighbours' pattern: where a span starts is
// seen from its first samples.
std::vector<std::int16_t> numbered_samples(std::size_t n) {
  std::vector<std::int16_t> samples(n);
  // The remainder is taken unsigned, then cast to long so that subtracting 30000 can go negative:
  // i = 1 gives -22081, i = 8 gives 3352 - 30000 = -26648. The range -30000..29999 fits 16 bits,
  // and the pattern repeats after 60000 samples.
  for (std::size_t i = 0; i < n; ++i)
    samples[i] = static_cast<std::int16_t>(static_cast<long>((i * 7919) % 60000) - 30000);
  return samples;
}

// Silence with a 300 ms tone burst starting at each of the given times.
std::vector<float> bursts(std::int64_t length_ms, const std::vector<std::int64_t>& starts_ms) {
  // Multiplying before dividing keeps the integer arithmetic exact enough: 20,000 ms becomes
  // 441,000 samples.
  std::vector<float> samples(static_cast<std::size_t>(length_ms * kRate / 1000), 0.0f);
  for (std::int64_t start : starts_ms) {
    const auto from = static_cast<std::size_t>(start * kRate / 1000);
    // A burst is 6,615 samples written without a bounds check, so a start must lie at least 300 ms
    // before the end of the clip.
    for (std::size_t i = 0; i < static_cast<std::size_t>(kRate * 3 / 10); ++i) {
      samples[from + i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * double(i) / kRate));
    }
  }
  return samples;
}

// Where the first sample louder than a whisper is, in ms.
std::int64_t first_sound_ms(const std::vector<float>& samples) {
  // At amplitude 0.5 and 440 Hz the second sample of a clean burst is already about 0.06, so the
  // threshold finds the start almost exactly while passing over faint codec noise. With nothing
  // loud, the result is the clip's whole length, not an error.
  auto loud = std::find_if(samples.begin(), samples.end(), [](float s) { return std::abs(s) > 0.05f; });
  return static_cast<std::int64_t>(loud - samples.begin()) * 1000 / kRate;
}

// Gives its tests two recordings: a WAV whose samples reveal their position, for exact comparison,
// and an MP3 whose bursts can still be located after lossy coding.
class MediaSpan : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so the tests may take both files as
    // written.
    ASSERT_TRUE(write_whole_file(wav, bytes_text(testing::make_wav(numbered, kRate, 1))));
    auto mp3_bytes = encode_mp3(bursts(20'000, {3'000, 12'300}), kRate);
    ASSERT_TRUE(mp3_bytes);
    ASSERT_TRUE(write_whole_file(mp3, *mp3_bytes));
  }
  static std::string bytes_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

  // Must stay declared before the two paths, which are built from it during member initialisation.
  TempDir dir;
  const std::filesystem::path wav = dir / "numbered.wav";
  const std::filesystem::path mp3 = dir / "bursts.mp3";
  // The 10 s length is relied on below: spans are clamped at it, and the subtitle warnings quote
  // it as 0:10.0.
  const std::vector<std::int16_t> numbered = numbered_samples(kRate * 10);  // 10 s
};

TEST_F(MediaSpan, HoldsExactlyTheSpanOfAnUncompressedRecording) {
  struct Case {
    std::int64_t start_ms, end_ms;
  };
  // 9999 ms truncates to sample 220,477, which checks rounding just short of the end. The last
  // case asks for 20 s but gets samples 209,475 to 220,500, so 11,025 of them.
  for (Case c : {Case{0, 1000}, Case{2500, 4000}, Case{9000, 9999}, Case{9500, 20'000}}) {
    SCOPED_TRACE(std::to_string(c.start_ms) + "-" + std::to_string(c.end_ms));
    auto span = media_span_as_wav(wav, c.start_ms, c.end_ms);
    ASSERT_TRUE(span) << span.error().message;
    std::vector<float> samples = decoded(std::move(*span));
    const auto from = static_cast<std::size_t>(c.start_ms * kRate / 1000);
    // A span running past the end stops at it.
    const auto to = std::min(static_cast<std::size_t>(c.end_ms * kRate / 1000), numbered.size());
    ASSERT_EQ(samples.size(), to - from);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // Scaled back to 16-bit steps, two steps of conversion error are allowed. Neighbouring
      // samples differ by at least 7,919, so a span starting even one sample off fails.
      ASSERT_NEAR(samples[i] * 32768.0f, numbered[from + i], 2.0f) << "sample " << i;
    }
  }
}

TEST_F(MediaSpan, SeekingIntoMp3FindsTheSoundWhereDecodingFromTheStartDoes) {
  auto reader = MediaAudioReader::open(mp3);
  ASSERT_TRUE(reader);
  // The buffer is never cleared between reads, so the loop gathers the whole recording until the
  // reader reports that nothing more came.
  std::vector<float> whole;
  while (true) {
    auto more = (*reader)->read(whole, 1 << 16);
    ASSERT_TRUE(more);
    if (!*more) break;
  }
  // The second burst as decoding from the start places it (the encoder's delay included).
  const std::size_t past_first = static_cast<std::size_t>(kRate * 6);
  // Searching from 6 s skips the first burst, which is over by about 3.3 s; the 6000 ms skipped
  // are added back to get a time from the start.
  const std::int64_t second_burst_ms =
      6000 + first_sound_ms(std::vector<float>(whole.begin() + static_cast<std::ptrdiff_t>(past_first), whole.end()));
  ASSERT_NEAR(second_burst_ms, 12'300, 100);

  auto span = media_span_as_wav(mp3, 12'000, 13'000);
  ASSERT_TRUE(span) << span.error().message;
  std::vector<float> samples = decoded(std::move(*span));
  EXPECT_EQ(samples.size(), static_cast<std::size_t>(kRate));
  // The reference is the position measured by sequential decoding, not the nominal 12,300 ms, so
  // the encoder's delay cancels out and the tolerance can be 5 ms instead of 100.
  EXPECT_NEAR(first_sound_ms(samples), second_burst_ms - 12'000, 5);
}

TEST_F(MediaSpan, IsBoundedAndFailsClearlyOnBadInput) {
  // However long a span is asked for, at most the bound is decoded.
  std::vector<std::int16_t> long_silence(static_cast<std::size_t>(8000 * 70), 0);
  // The recording lasts 70 s at 8 kHz, and must stay longer than kMaxPreviewMs for the size check
  // below to show the bound at work.
  const auto long_wav = dir / "long.wav";
  ASSERT_TRUE(write_whole_file(long_wav, bytes_text(testing::make_wav(long_silence, 8000, 1))));
  auto whole = media_span_as_wav(long_wav, 0, 70'000);
  ASSERT_TRUE(whole) << whole.error().message;
  // A 44-byte WAV header, then 8 mono samples per millisecond at two bytes each, so every second
  // kept adds 16,000 bytes.
  EXPECT_EQ(whole->size(), 44u + 2u * static_cast<std::size_t>(8 * kMaxPreviewMs));

  ASSERT_TRUE(write_whole_file(dir / "notes.txt", "These are notes, not a recording.\n"));
  struct Case {
    const char* name;
    std::filesystem::path media;
    std::int64_t start_ms, end_ms;
    const char* message;
  };
  // A start past the end is an error, unlike an end past it, which is clamped. A folder gets the
  // same message as a missing file, and a span of zero length is refused like a reversed one.
  for (const Case& c : {
           Case{"missing", dir / "missing.mp4", 0, 1000, "音声・動画ファイルが見つかりません"},
           Case{"not media", dir / "notes.txt", 0, 1000, "読み込める音声・動画ではありません"},
           Case{"a folder", dir.path(), 0, 1000, "音声・動画ファイルが見つかりません"},
           Case{"after the end", wav, 11'000, 12'000, "より前に終わっています"},
           Case{"ends before it starts", wav, 2000, 1000, "再生する時間が正しくありません"},
           Case{"empty", wav, 2000, 2000, "再生する時間が正しくありません"},
           Case{"before the start", wav, -500, 1000, "再生する時間が正しくありません"},
       }) {
    SCOPED_TRACE(c.name);
    auto span = media_span_as_wav(c.media, c.start_ms, c.end_ms);
    ASSERT_FALSE(span);
    EXPECT_NE(span.error().message.find(c.message), std::string::npos) << span.error().message;
  }
}

TEST(PastMediaEndWarnings, NameTheSentencesLeftOutAndThoseCut) {
  auto sentence = [](std::int64_t start, std::int64_t end) { return TimedSentence{"S.", "", start, end}; };
  struct Case {
    const char* name;
    std::vector<TimedSentence> sentences;
    std::vector<std::string> warnings;
  };
  // The media ends at 10,000 ms. A sentence ending exactly there is whole, while one starting
  // exactly there is left out. Sentences are numbered from 1, one left out isn't also reported as
  // cut, and the warning about those left out comes first.
  const std::vector<Case> cases = {
      {"all inside", {sentence(0, 1000), sentence(2000, 10'000)}, {}},
      {"one cut",
       {sentence(0, 1000), sentence(9000, 12'000)},
       {"1 個の文 (2 番目) は音声・動画の終わり (0:10.0)で切れます。"}},
      {"starting exactly at the end, and after it",
       {sentence(0, 1000), sentence(10'000, 11'000), sentence(15'000, 16'000)},
       {"2 個の文 (2, 3 番目) は音声・動画の終わり (0:10.0)より後に始まるため、ライブラリに入りません。"}},
      {"both",
       {sentence(9500, 10'500), sentence(12'000, 13'000)},
       {"1 個の文 (2 番目) は音声・動画の終わり (0:10.0)より後に始まるため、ライブラリに入りません。",
        "1 個の文 (1 番目) は音声・動画の終わり (0:10.0)で切れます。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(past_media_end_warnings(c.sentences, 10'000), c.warnings);
  }
  // 3,723,450 ms is 1 h, 2 min and 3.45 s. Tenths are cut off, not rounded, so 65,050 ms shows .0,
  // and the hour is left out when it is zero.
  EXPECT_EQ(media_time_text(3'723'450), "1:02:03.4");
  EXPECT_EQ(media_time_text(65'050), "1:05.0");
}

// Through the command table: the span reaches the audio thread, a failure sends nothing.
class PlayMediaSpanCommand : public MediaSpan {
 protected:
  PlayMediaSpanCommand() : app(std::nullopt) {
    // The command finds its player through the app's registry. This runs in the constructor body,
    // when the sink and log it hands over already exist.
    app.registry().manage(std::make_shared<AudioPlayer>(create_audio_player(testing::hand_over(sink, log))));
  }
  Outcome play(const std::filesystem::path& media, std::int64_t start_ms, std::int64_t end_ms) {
    return testing::call(app, "play_media_span",
                         {{"req", {{"media_path", media.string()}, {"start_ms", start_ms}, {"end_ms", end_ms}}}});
  }

  // Members are destroyed in reverse order, so declaring app last makes it go before the sink and
  // log given to its player.
  PulledSink sink{1};
  std::shared_ptr<testing::CallLog> log = std::make_shared<testing::CallLog>();
  testing::FakeAppHandle app;
};

TEST_F(PlayMediaSpanCommand, PlaysTheSpanFromItsStartAndSendsNothingOnFailure) {
  auto outcome = play(wav, 1000, 1500);
  ASSERT_TRUE(outcome) << outcome.error().dump();
  EXPECT_EQ(*outcome, Json::object());
  // Playback starts on the audio thread after the command has returned, so rendering has to wait
  // for this call.
  ASSERT_TRUE(log->wait_for("unpause", 1));
  std::vector<float> heard = testing::render(sink, static_cast<std::size_t>(kRate / 2));
  ASSERT_EQ(heard.size(), static_cast<std::size_t>(kRate / 2));
  // A stride of 997 compares 12 samples across the half second; index 0 must match sample 22,050,
  // one second into the recording.
  for (std::size_t i = 0; i < heard.size(); i += 997) {
    EXPECT_NEAR(heard[i] * 32768.0f, numbered[static_cast<std::size_t>(kRate) + i], 2.0f) << "sample " << i;
  }

  // Counted before the failing command, so that any call it caused on the player would show as a
  // difference.
  const std::size_t calls = log->calls().size();
  outcome = play(dir / "missing.mkv", 0, 1000);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error()["name"], "Generic");
  EXPECT_NE(outcome.error()["message"].get<std::string>().find("見つかりません"), std::string::npos);
  EXPECT_EQ(log->calls().size(), calls) << "the player was not touched";
}

TEST_F(PlayMediaSpanCommand, ReadingSubtitlesWithTheRecordingWarnsOfSentencesPastItsEnd) {
  const auto srt = dir / "talk.srt";
  ASSERT_TRUE(write_whole_file(srt,
                               "1\n00:00:01,000 --> 00:00:02,000\nInside.\n\n"
                               "2\n00:00:09,000 --> 00:00:11,000\nCut at the end.\n\n"
                               "3\n00:00:12,000 --> 00:00:13,000\nAfter the end.\n"));
  auto without = testing::call(app, "read_subtitles", {{"req", {{"subtitle_path", srt.string()}}}});
  ASSERT_TRUE(without) << without.error().dump();
  EXPECT_EQ((*without)["warnings"], Json::array());

  auto with =
      testing::call(app, "read_subtitles", {{"req", {{"subtitle_path", srt.string()}, {"media_path", wav.string()}}}});
  ASSERT_TRUE(with) << with.error().dump();
  // The warnings don't filter the result: the sentence past the end is still returned with the
  // others.
  EXPECT_EQ((*with)["sentences"].size(), 3u);
  EXPECT_EQ((*with)["warnings"],
            Json::array({"1 個の文 (3 番目) は音声・動画の終わり (0:10.0)より後に始まるため、ライブラリに入りません。",
                         "1 個の文 (2 番目) は音声・動画の終わり (0:10.0)で切れます。"}));

  // The subtitles are readable, yet a media path that can't be opened fails the whole command.
  auto broken =
      testing::call(app, "read_subtitles",
                    {{"req", {{"subtitle_path", srt.string()}, {"media_path", (dir / "missing.mp4").string()}}}});
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error()["name"], "Generic");
}

}  // namespace
}  // namespace quillora
