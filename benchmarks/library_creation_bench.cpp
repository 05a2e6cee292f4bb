// A ZIP library cut from a long programme against the ffmpeg program decoding
// the same file and encoding it once to MP3 at the clips' settings.
// Builds a programme of `minutes` minutes (default 60) from espeak-ng speech
// with pauses between sentences, about 800 sentences an hour, encodes it to
// MP3 with lame (as a podcast comes), then times the creation and, when
// ffmpeg is installed, `ffmpeg -i programme.mp3 -ac 1 -b:a 96k` in the same
// run. Prints both times and their ratio (goal: at most 1.5), the peak
// memory of this process (goal: under 150 MiB) and the longest time the
// progress stood still (goal: under 500 ms). Then, as the plainest
// baseline, the same file decoded to the end with FFmpeg's libraries alone
// (no cutting, no encoding), and how long the preview takes to decode the
// last sentence's span, which it seeks to instead of decoding the programme.
//   library_creation_bench [minutes]
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/files.hpp"
#include "base/process.hpp"
#include "domain/library/library_creation.hpp"
#include "domain/library/media_library.hpp"
#include "domain/library/media_preview.hpp"
#include "formats/media/media_audio_reader.hpp"
#include "formats/sound/sound_decoder.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace quillora;

constexpr int kRate = 22050;

const char* const kTexts[] = {
    "The committee will meet again next Tuesday to discuss the budget.",
    "Most of the students had already left when the rain started.",
    "Could you tell me where the nearest train station is?",
    "She has been working on this project for almost three years.",
    "If the weather is good tomorrow, we will go hiking in the mountains.",
    "The museum is closed on Mondays and on public holidays.",
    "I think we should leave a little earlier to avoid the traffic.",
    "He explained the problem clearly, but nobody seemed to listen.",
};

bool run(const std::string& program, const std::vector<std::string>& arguments, int seconds = 600) {
  auto finished = run_capturing_errors(program, arguments, std::chrono::seconds(seconds));
  return finished && *finished && (*finished)->succeeded();
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// 16-bit mono samples of one spoken sentence, without the silence espeak-ng puts around it.
std::vector<std::int16_t> speech(const fs::path& dir, const char* text) {
  const fs::path wav = dir / "part.wav";
  if (!run("espeak-ng", {"-v", "en-us", "-w", wav.string(), text})) return {};
  auto bytes = read_whole_file(wav);
  if (!bytes) return {};
  auto clip = decode_clip(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
  if (!clip) return {};
  std::vector<std::int16_t> samples;
  float buffer[4096];
  while (std::size_t n = (*clip)->read(buffer, 4096)) {
    for (std::size_t i = 0; i < n; ++i) samples.push_back(static_cast<std::int16_t>(buffer[i] * 32767));
  }
  auto loud = [](std::int16_t s) { return std::abs(s) > 300; };
  auto first = std::find_if(samples.begin(), samples.end(), loud);
  auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
  return first < last ? std::vector<std::int16_t>(first, last) : std::vector<std::int16_t>{};
}

void put(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i)));
}

// Writes the programme as a WAV file, streaming, and returns its sentences with their times.
std::vector<NewSentence> write_programme(const fs::path& dir, const fs::path& wav, int minutes) {
  std::vector<std::vector<std::int16_t>> spoken;
  for (const char* text : kTexts) spoken.push_back(speech(dir, text));
  const std::size_t pause = kRate * 3 / 2;
  const std::size_t total = static_cast<std::size_t>(minutes) * 60 * kRate;
  std::ofstream out(wav, std::ios::binary);
  out.write("RIFF", 4);
  put(out, static_cast<std::uint32_t>(36 + total * 2), 4);
  out.write("WAVEfmt ", 8);
  put(out, 16, 4);
  put(out, 1, 2);
  put(out, 1, 2);
  put(out, kRate, 4);
  put(out, kRate * 2, 4);
  put(out, 2, 2);
  put(out, 16, 2);
  out.write("data", 4);
  put(out, static_cast<std::uint32_t>(total * 2), 4);
  std::vector<NewSentence> sentences;
  std::size_t at = 0;
  const std::vector<std::int16_t> silence(pause, 0);
  for (std::size_t i = 0; at + pause < total; ++i) {
    const auto& s = spoken[i % spoken.size()];
    std::size_t n = std::min(pause, total - at);
    out.write(reinterpret_cast<const char*>(silence.data()), static_cast<std::streamsize>(n * 2));
    at += n;
    if (at + s.size() > total) break;
    sentences.push_back({kTexts[i % spoken.size()], "", static_cast<std::int64_t>(at * 1000 / kRate),
                         static_cast<std::int64_t>((at + s.size()) * 1000 / kRate)});
    out.write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(s.size() * 2));
    at += s.size();
  }
  for (; at < total; at += 1) out.write("\0\0", 2);
  return sentences;
}

}  // namespace

int main(int argc, char** argv) {
  const int minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  quillora::testing::TempDir dir;
  const fs::path wav = dir / "programme.wav", mp3 = dir / "programme.mp3";
  std::vector<NewSentence> sentences = write_programme(dir.path(), wav, minutes);
  if (sentences.empty() || !run("lame", {"--quiet", "-b", "128", wav.string(), mp3.string()})) {
    std::fprintf(stderr, "cannot make the programme (espeak-ng and lame are needed)\n");
    return 1;
  }
  fs::remove(wav);
  fs::create_directories(dir / "root");
  std::printf("programme: %d min, %zu sentences, %.1f MiB MP3\n", minutes, sentences.size(),
              double(fs::file_size(mp3)) / (1 << 20));

  LibraryCreation creation;
  auto ticket = creation.start(sentences.size());
  std::atomic<bool> finished{false};
  double longest_still = 0;
  std::thread watcher([&] {
    std::size_t last_done = 0;
    auto last_change = Clock::now();
    while (!finished) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const std::size_t done = creation.progress().done;
      if (done != last_done) {
        longest_still = std::max(longest_still, seconds_since(last_change));
        last_done = done;
        last_change = Clock::now();
      }
    }
    longest_still = std::max(longest_still, seconds_since(last_change));
  });
  auto start = Clock::now();
  auto created = write_media_library(dir / "root", "Benchmark", sentences, mp3, *ticket);
  const double ours = seconds_since(start);
  finished = true;
  watcher.join();
  if (!created) {
    std::fprintf(stderr, "creation failed: %s\n", created.error().message.c_str());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("library: %.2f s, %.1f MiB ZIP\n", ours, double(fs::file_size(*created)) / (1 << 20));
  std::printf("peak memory of this process: %.1f MiB (goal: under 150)\n", double(usage.ru_maxrss) / 1024);
  std::printf("longest time without progress: %.0f ms (goal: under 500)\n", longest_still * 1000);

  start = Clock::now();
  if (run("ffmpeg", {"-nostdin", "-loglevel", "error", "-i", mp3.string(), "-ac", "1", "-c:a", "libmp3lame", "-b:a",
                     "96k", (dir / "ffmpeg.mp3").string()})) {
    const double theirs = seconds_since(start);
    std::printf("ffmpeg decode + one MP3: %.2f s\nratio: %.2f (goal: at most 1.5)\n", theirs, ours / theirs);
  } else {
    std::printf("ffmpeg: not installed (apt-get install ffmpeg), no ratio\n");
  }

  start = Clock::now();
  auto reader = MediaAudioReader::open(mp3);
  if (!reader) {
    std::fprintf(stderr, "cannot open the programme: %s\n", reader.error().details.c_str());
    return 1;
  }
  std::vector<float> block;
  std::size_t decoded = 0;
  for (;;) {
    block.clear();
    auto more = (*reader)->read(block, 1 << 16);
    if (!more) {
      std::fprintf(stderr, "decoding failed: %s\n", more.error().debug().c_str());
      return 1;
    }
    decoded += block.size();
    if (!*more) break;
  }
  const double decode_only = seconds_since(start);
  std::printf("decode alone with FFmpeg's libraries: %.2f s (%.0f min of audio)\nratio to it: %.2f\n", decode_only,
              double(decoded) / (*reader)->sample_rate() / 60, ours / decode_only);

  const NewSentence& last = sentences.back();
  start = Clock::now();
  auto span = media_span_as_wav(mp3, *last.start_ms, *last.end_ms);
  const double preview = seconds_since(start);
  if (!span) {
    std::fprintf(stderr, "preview failed: %s\n", span.error().message.c_str());
    return 1;
  }
  std::printf("preview of the last sentence (at %.1f min): %.0f ms for %.1f s of audio\n",
              double(*last.start_ms) / 60000, preview * 1000, double(*last.end_ms - *last.start_ms) / 1000);
  return 0;
}
