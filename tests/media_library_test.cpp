// ZIP libraries cut from a recording: speech from espeak-ng with known
// pauses, subtitles whose times are up to 150 ms off, and every clip must
// begin and end in silence and hold its whole spoken sentence. Media that is
// not media, has no audio or is cancelled leaves the root as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/files.hpp"
#include "base/process.hpp"
#include "domain/library/library_creation.hpp"
#include "domain/library/library_zip.hpp"
#include "domain/settings/config.hpp"
#include "formats/media/media_audio_reader.hpp"
#include "formats/sound/quiet_point.hpp"
#include "formats/sound/sound_decoder.hpp"
#include "support/audio_clips.hpp"
#include "support/desktop_app.hpp"
#include "support/fake_app_handle.hpp"
#include "support/file_size_limit.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::FakeAppHandle;
using testing::TempDir;

constexpr int kRate = 22050;  // espeak-ng's own rate
constexpr float kSilence = 0.01f;

bool run(const std::string& program, const std::vector<std::string>& arguments) {
  auto finished = run_capturing_errors(program, arguments, std::chrono::seconds(60));
  return finished && *finished && (*finished)->succeeded();
}

std::vector<float> read_wav_samples(const std::filesystem::path& wav) {
  auto bytes = read_whole_file(wav);
  if (!bytes) return {};
  auto clip = decode_clip(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
  if (!clip) return {};
  std::vector<float> samples;
  float buffer[4096];
  while (std::size_t n = (*clip)->read(buffer, 4096 / (*clip)->channels())) {
    for (std::size_t i = 0; i < n; ++i) samples.push_back(buffer[i * (*clip)->channels()]);
  }
  return samples;
}

float rms(const std::vector<float>& samples, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
  return to > from ? static_cast<float>(std::sqrt(sum / double(to - from))) : 0.0f;
}

// Where speech is: the first and last 10 ms blocks that are not silent.
std::pair<std::size_t, std::size_t> speech_bounds(const std::vector<float>& samples, int rate) {
  const std::size_t block = static_cast<std::size_t>(rate) / 100;
  std::size_t first = samples.size(), last = 0;
  for (std::size_t at = 0; at + block <= samples.size(); at += block) {
    if (rms(samples, at, at + block) < kSilence) continue;
    first = std::min(first, at);
    last = at + block;
  }
  return {first, last};
}

struct Spoken {
  std::string text;
  std::int64_t start_ms;  // where its speech begins and ends in the recording
  std::int64_t end_ms;
};

// A recording of the sentences with 800 ms of silence between them (and
// before the first), as a 16-bit mono WAV, and where each one is spoken.
std::vector<Spoken> make_recording(const TempDir& dir, const std::filesystem::path& wav,
                                   const std::vector<std::string>& sentences) {
  std::vector<std::int16_t> all(kRate * 8 / 10, 0);
  std::vector<Spoken> spoken;
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    const auto part = dir / ("part" + std::to_string(i) + ".wav");
    EXPECT_TRUE(run("espeak-ng", {"-v", "en-us", "-w", part.string(), sentences[i]}));
    std::vector<float> samples = read_wav_samples(part);
    auto [first, last] = speech_bounds(samples, kRate);
    EXPECT_LT(first, last);
    const std::size_t origin = all.size();
    // Only the speech itself, so that the silence around it is exactly known.
    for (std::size_t s = first; s < last; ++s) all.push_back(static_cast<std::int16_t>(samples[s] * 32767));
    spoken.push_back({sentences[i], static_cast<std::int64_t>(origin * 1000 / kRate),
                      static_cast<std::int64_t>((origin + last - first) * 1000 / kRate)});
    all.insert(all.end(), kRate * 8 / 10, 0);
  }
  std::vector<std::uint8_t> bytes = testing::make_wav(all, kRate, 1);
  EXPECT_TRUE(write_whole_file(wav, std::string(bytes.begin(), bytes.end())));
  return spoken;
}

class MediaLibrary : public ::testing::Test {
 protected:
  MediaLibrary() : app(config_dir.path()) {
    EXPECT_TRUE(ConfigImpl(root.path().string(), std::nullopt).write_to_file(config_dir / "config.json"));
    app.registry().manage(creation);
  }

  Outcome create(const std::string& title, Json sentences, const std::filesystem::path& media) {
    return testing::call(
        app, "create_library",
        {{"req", {{"title", title}, {"sentences", std::move(sentences)}, {"media_path", media.string()}}}});
  }

  std::set<std::string> files_in_root() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  TempDir config_dir, root, work;
  FakeAppHandle app;
  std::shared_ptr<LibraryCreation> creation = std::make_shared<LibraryCreation>();
};

TEST_F(MediaLibrary, EveryClipBeginsAndEndsInSilenceAndHoldsItsWholeSentence) {
  const auto wav = work / "talk.wav";
  const std::vector<Spoken> spoken = make_recording(
      work, wav, {"The weather is fine today.", "Shall we go for a walk?", "I would like that very much."});
  const auto mp3 = work / "talk.mp3";
  ASSERT_TRUE(run("lame", {"--quiet", "-b", "64", wav.string(), mp3.string()}));
  // Subtitle times up to 150 ms off either way: starting late, ending early, and the reverse.
  const int start_errors[] = {150, -150, 120};
  const int end_errors[] = {-150, 150, -120};
  Json sentences = Json::array();
  for (std::size_t i = 0; i < spoken.size(); ++i) {
    sentences.push_back({{"text", spoken[i].text},
                         {"translation", "訳" + std::to_string(i)},
                         {"start_ms", spoken[i].start_ms + start_errors[i]},
                         {"end_ms", spoken[i].end_ms + end_errors[i]}});
  }
  for (const auto& media : {wav, mp3}) {
    SCOPED_TRACE(media.filename().string());
    const std::string title = media.extension() == ".wav" ? "From WAV" : "From MP3";
    auto outcome = create(title, sentences, media);
    ASSERT_TRUE(outcome) << outcome.error().dump();
    const std::filesystem::path path = (*outcome)["path"].get<std::string>();
    EXPECT_EQ(path, root / (title + ".quillora.zip"));

    LibraryZip zip(path);
    auto library = zip.get_library();
    ASSERT_TRUE(library) << library.error().debug();
    ASSERT_EQ(library->sentence_infos.size(), spoken.size());
    for (std::size_t i = 0; i < spoken.size(); ++i) {
      SCOPED_TRACE(i);
      const SentenceInfo& info = library->sentence_infos[i];
      EXPECT_EQ(info.id, sentence_id(i, spoken.size()));
      EXPECT_EQ(info.text, spoken[i].text);
      EXPECT_EQ(info.audio_path, *info.id + ".mp3");
      auto bytes = zip.get_content(*info.id + ".mp3");
      ASSERT_TRUE(bytes) << bytes.error().debug();
      auto clip = decode_clip(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
      ASSERT_TRUE(clip);
      EXPECT_EQ((*clip)->channels(), 1);
      const int rate = (*clip)->sample_rate();
      std::vector<float> samples(static_cast<std::size_t>(rate) * 10);
      samples.resize((*clip)->read(samples.data(), samples.size()));
      const std::size_t edge = static_cast<std::size_t>(rate) / 100;
      ASSERT_GT(samples.size(), 2 * edge);
      EXPECT_LT(rms(samples, 0, edge), kSilence) << "the clip begins in speech";
      EXPECT_LT(rms(samples, samples.size() - edge, samples.size()), kSilence) << "the clip ends in speech";
      auto [first, last] = speech_bounds(samples, rate);
      const double heard_ms = double(last - first) * 1000 / rate;
      EXPECT_GE(heard_ms + 20, double(spoken[i].end_ms - spoken[i].start_ms)) << "part of the sentence is cut off";
      // Nothing of the neighbours: all the speech in the clip is its own sentence's.
      EXPECT_LE(heard_ms, double(spoken[i].end_ms - spoken[i].start_ms) + 40) << "the clip holds a neighbour's speech";
    }
  }
}

TEST_F(MediaLibrary, SentencesPastTheEndAreCutAtItOrLeftOut) {
  const auto wav = work / "short.wav";
  const std::vector<Spoken> spoken = make_recording(work, wav, {"Only one sentence here."});
  const std::int64_t length_ms = spoken[0].end_ms + 800;
  Json sentences = Json::array({
      {{"text", "Only one sentence here."},
       {"translation", ""},
       {"start_ms", spoken[0].start_ms},
       {"end_ms", length_ms + 5000}},
      {{"text", "Never said."}, {"translation", ""}, {"start_ms", length_ms + 6000}, {"end_ms", length_ms + 7000}},
  });
  ::testing::internal::CaptureStderr();
  auto outcome = create("Short", sentences, wav);
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(outcome) << outcome.error().dump();
  auto library = LibraryZip((*outcome)["path"].get<std::string>()).get_library();
  ASSERT_TRUE(library);
  ASSERT_EQ(library->sentence_infos.size(), 1u);
  EXPECT_EQ(library->sentence_infos[0].id, "s001");
}

TEST_F(MediaLibrary, BadMediaFailsWithAClearMessageAndLeavesTheRootAsItWas) {
  ASSERT_TRUE(write_whole_file(work / "notes.txt", "This is not a recording at all.\n"));
  ASSERT_TRUE(write_whole_file(work / "empty.mp3", ""));
  // Text (which FFmpeg may take for a picture without sound), an empty file and a missing one.
  const Json one = Json::parse(R"([{"text": "One.", "translation": "", "start_ms": 0, "end_ms": 1000}])");
  for (const char* name : {"notes.txt", "empty.mp3", "missing.mkv"}) {
    SCOPED_TRACE(name);
    auto outcome = create("Bad", one, work / name);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error()["name"], "Generic");
    EXPECT_TRUE(files_in_root().empty());
  }
  // Sentences without times cannot be cut.
  const auto wav = work / "talk.wav";
  const std::vector<Spoken> spoken = make_recording(work, wav, {"Hello, how are you doing today?"});
  auto outcome = create("No times", Json::parse(R"([{"text": "Hello.", "translation": ""}])"), wav);
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(files_in_root().empty());
  // A disk that fills up while the clips or the archive are written.
  const Json timed = {
      {{"text", spoken[0].text}, {"translation", ""}, {"start_ms", spoken[0].start_ms}, {"end_ms", spoken[0].end_ms}}};
  {
    testing::FileSizeLimit limit(4096);
    outcome = create("Full disk", timed, wav);
  }
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error()["name"], "Generic");
  EXPECT_TRUE(files_in_root().empty());
}

TEST_F(MediaLibrary, ACancelledCreationLeavesNothingBehind) {
  // A long recording (the same speech many times), so that the cancel comes while it runs.
  const auto wav = work / "long.wav";
  std::vector<std::string> texts(40, "This sentence is spoken again and again for a while.");
  const std::vector<Spoken> spoken = make_recording(work, wav, texts);
  Json sentences = Json::array();
  for (const Spoken& s : spoken) {
    sentences.push_back({{"text", s.text}, {"translation", ""}, {"start_ms", s.start_ms}, {"end_ms", s.end_ms}});
  }
  auto created = std::async(std::launch::async, [&] { return create("Cancelled", sentences, wav); });
  ASSERT_TRUE(testing::eventually([&] { return creation->progress().done > 0; }));
  auto cancel = testing::call(app, "cancel_library_creation", Json::object());
  ASSERT_TRUE(cancel);
  Outcome outcome = created.get();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error()["message"], std::string(kCreationCancelled));
  EXPECT_TRUE(files_in_root().empty());
  EXPECT_FALSE(creation->progress().running);
}

TEST(QuietestPoint, FindsTheQuietestWindowWithinTheRange) {
  std::vector<float> samples(1000, 0.5f);
  for (std::size_t i = 600; i < 640; ++i) samples[i] = 0.0f;
  EXPECT_EQ(quietest_point(samples, 500, 800, 20), 610u);   // the earliest silent window, its middle
  EXPECT_EQ(quietest_point(samples, 0, 500, 20), 10u);      // all alike: the first
  EXPECT_EQ(quietest_point(samples, 100, 110, 20), 105u);   // shorter than the window: its middle
  EXPECT_EQ(quietest_point(samples, 990, 2000, 20), 995u);  // clipped to the samples
}

}  // namespace
}  // namespace quillora
