// Latency of a phrase replay against a plain replay of the same 30-second
// clip: from handing the clip to the audio player (as the play command does
// once it has read the archive, which costs both the same) until its first
// sample is handed to the output. Each replay follows the sentence's own
// playback, heard for a moment as a learner does before pressing the key;
// while it plays, the audio thread analyses the clip, so a phrase replay
// only slices it. The last line is the case without that head start: a clip
// not played before, played at once with its pauses lengthened, which must
// be read whole first. The clip is 16-bit WAV at 44.1 kHz: tone bursts of
// 1.2 s with 250 ms pauses between.
// Prints figures; asserts nothing.
//   cmake -DQUILLORA_BENCHMARKS=ON ... && ./phrase_replay_bench
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <thread>
#include <vector>

#include "domain/audio/audio_player.hpp"
#include "support/audio_clips.hpp"

namespace {

using namespace quillora;
using Clock = std::chrono::steady_clock;

bool wait_until(const std::function<bool()>& condition) {
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// `shift` makes clips that differ in one sample.
std::vector<std::uint8_t> thirty_second_clip(std::int16_t shift = 0) {
  constexpr int kRate = 44100;
  std::vector<std::int16_t> samples;
  while (samples.size() < 30u * kRate) {
    for (int i = 0; i < kRate * 12 / 10; ++i)
      samples.push_back(static_cast<std::int16_t>(12000.0 * std::sin(2.0 * std::numbers::pi * 220.0 * i / kRate)));
    samples.insert(samples.end(), kRate / 4, 0);
  }
  samples.resize(30u * kRate);
  samples[1] = static_cast<std::int16_t>(samples[1] + shift);
  return testing::make_wav(samples, kRate, 1);
}

}  // namespace

int main() {
  PulledSink sink{1};
  auto log = std::make_shared<testing::CallLog>();
  AudioPlayer player = create_audio_player(testing::hand_over(sink, log));
  const std::vector<std::uint8_t> clip = thirty_second_clip();
  const std::vector<std::uint8_t> others[] = {thirty_second_clip(1), thirty_second_clip(2)};

  struct Kind {
    const char* name;
    ClipShape shape;
    bool heard_first;  // the sentence's own playback comes first
  } kinds[] = {
      {"plain replay", {}, true},
      {"phrase replay (the middle tenth)",
       {.phrase_pauses = false, .span = SpeechSpan{0.45, 0.55}, .repeat_count = 1},
       true},
      {"phrase replay with pauses lengthened",
       {.phrase_pauses = true, .span = SpeechSpan{0.45, 0.55}, .repeat_count = 1},
       true},
      {"a new clip with pauses lengthened, not heard before",
       {.phrase_pauses = true, .span = std::nullopt, .repeat_count = 1},
       false},
  };
  constexpr int kRuns = 30;
  std::printf("30 s clip: hand-over to first sample at the output, %d runs each\n", kRuns);
  double plain_median = 0.0;
  auto silence = [&] {
    player.send(AudioCommand::pause());
    player.send(AudioCommand::clear());
    return wait_until([&] { return !sink.playing(); });
  };
  for (const Kind& kind : kinds) {
    std::vector<double> took;
    for (int run = 0; run < kRuns; ++run) {
      if (kind.heard_first) {
        player.play_from_start(clip, 1.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      }
      if (!silence()) {
        std::printf("the output never fell silent\n");
        return 1;
      }
      auto start = Clock::now();
      player.play_from_start(kind.heard_first ? clip : others[run % 2], 1.0, kind.shape);
      if (!wait_until([&] { return sink.playing(); })) {
        std::printf("%s: the clip never reached the output\n", kind.name);
        return 1;
      }
      took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::ranges::sort(took);
    const double median = took[took.size() / 2];
    if (plain_median == 0.0) plain_median = median;
    std::printf("  %s: median %.3f ms, 90th percentile %.3f ms, max %.3f ms, %.2f x the plain replay\n", kind.name,
                median, took[took.size() * 9 / 10], took.back(), median / plain_median);
  }
  return 0;
}
