// Latency of the play command: from the call until the clip's first sample is
// handed to the output (the sink a device pulls from would produce it on its
// next pull), for each format of the fixture library, through the real
// command table and audio thread. A real device adds its own buffer on top:
// the SDL output asks for 1024 frames, about 21 ms at 48 kHz.
// Prints figures; asserts nothing.
//   cmake -DQUILLORA_BENCHMARKS=ON ... && ./play_latency_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "domain/audio/audio_player.hpp"
#include "domain/settings/config.hpp"
#include "support/audio_clips.hpp"
#include "support/desktop_app.hpp"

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

}  // namespace

int main() {
  const auto clips = std::filesystem::path(QUILLORA_SOURCE_DIR) / "tests/fixtures/audio/clips.quillora.zip";
  PulledSink sink{1};
  auto log = std::make_shared<testing::CallLog>();
  testing::FakeAppHandle app(std::nullopt);
  auto player = std::make_shared<AudioPlayer>(create_audio_player(testing::hand_over(sink, log)));
  app.registry().manage(player);
  app.registry().manage(
      std::make_shared<CommandEnvConfig>(std::make_unique<ConfigImpl>("/no/such/root", std::nullopt)));

  constexpr int kRuns = 50;
  std::printf("play: call to first sample handed to the output, %d runs per format\n", kRuns);
  for (const char* format : {"wav", "flac", "ogg", "mp3"}) {
    std::vector<double> took;
    for (int run = 0; run < kRuns; ++run) {
      // Start from silence, so that the clip seen playing is the new one.
      player->send(AudioCommand::pause());
      player->send(AudioCommand::clear());
      if (!wait_until([&] { return !sink.playing(); })) {
        std::printf("the output never fell silent\n");
        return 1;
      }
      auto start = Clock::now();
      auto outcome = testing::call(app, "play", {{"req", {{"library_path", clips.string()}, {"sentence_id", format}}}});
      if (!outcome) {
        std::printf("play %s failed: %s\n", format, outcome.error().dump().c_str());
        return 1;
      }
      double returned = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      if (!wait_until([&] { return sink.playing(); })) {
        std::printf("play %s: the clip never reached the output\n", format);
        return 1;
      }
      took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (run == 0) std::printf("  %s: the command itself returned after %.3f ms\n", format, returned);
    }
    std::ranges::sort(took);
    std::printf("  %s: median %.3f ms, 90th percentile %.3f ms, max %.3f ms\n", format, took[took.size() / 2],
                took[took.size() * 9 / 10], took.back());
  }
  return 0;
}
