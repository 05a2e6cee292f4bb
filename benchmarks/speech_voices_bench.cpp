// How long speech-dispatcher takes to list its voices: every entry through
// libspeechd's own listing call, then the base voices the application offers
// through its own reading of the reply; then the list_voices and speak
// operations as the commands run them, speak with a chosen voice.
// Prints figures; asserts nothing.
//   cmake -DQUILLORA_BENCHMARKS=ON ... && ./speech_voices_bench
#include <libspeechd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <string>
#include <vector>

#include "domain/speech/synthesiser.hpp"
#include "services/speech/speech_dispatcher.hpp"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every entry of every module, as libspeechd returns them.
void list_everything() {
  char* error = nullptr;
  auto start = std::chrono::steady_clock::now();
  SPDConnection* connection = spd_open2("quillora-bench", "all", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
  if (!connection) {
    std::printf("cannot connect: %s\n", error ? error : "?");
    std::free(error);
    return;
  }
  std::printf("connect (starting the service if needed): %.3f s\n", seconds_since(start));
  char** modules = spd_list_modules(connection);
  for (char** module = modules; module && *module; ++module) {
    spd_set_output_module(connection, *module);
    start = std::chrono::steady_clock::now();
    SPDVoice** voices = spd_list_synthesis_voices(connection);
    double took = seconds_since(start);
    int total = 0, base = 0;
    for (SPDVoice** v = voices; v && *v; ++v, ++total) {
      if (!(*v)->variant || std::strcmp((*v)->variant, "none") == 0) ++base;
    }
    std::printf("module %s: %d entries, %d base voices, listed in %.3f s\n", *module, total, base, took);
    free_spd_voices(voices);
  }
  free_spd_modules(modules);
  spd_close(connection);
}

}  // namespace

int main() {
  list_everything();

  auto start = std::chrono::steady_clock::now();
  // Nothing kept: the listing is timed as a first start runs it.
  auto synthesiser = quillora::connect_speech_dispatcher(std::nullopt);
  if (!synthesiser) {
    std::printf("connect_speech_dispatcher failed: %s\n", synthesiser.error().debug.c_str());
    return 1;
  }
  std::printf("connect_speech_dispatcher: %.3f s\n", seconds_since(start));
  for (int call = 1; call <= 3; ++call) {
    start = std::chrono::steady_clock::now();
    auto voices = (*synthesiser)->voices();
    std::printf("voices() call %d: %zu voices in %.3f s\n", call, voices ? voices->size() : 0, seconds_since(start));
  }

  quillora::Synthesiser& tts = **synthesiser;
  start = std::chrono::steady_clock::now();
  auto offered = quillora::tts::voices(tts);
  std::printf("list_voices operation: %zu voices in %.3f ms\n", offered ? offered->size() : 0,
              seconds_since(start) * 1000);
  std::string voice = "espeak-ng/English (America)";
  if (offered && std::ranges::find(*offered, voice, &quillora::Voice::id) == offered->end() && !offered->empty()) {
    voice = offered->front().id;
  }
  // Without a sound device the service has been seen to stop answering
  // after a few utterances; failures are counted, not fatal.
  std::vector<double> took;
  int failed = 0;
  for (int call = 0; call < 10; ++call) {
    start = std::chrono::steady_clock::now();
    auto spoken = quillora::tts::speak(tts, "The quick brown fox jumps over the lazy dog.", voice);
    double ms = seconds_since(start) * 1000;
    if (!spoken) {
      std::printf("speak call %d failed after %.2f ms: %s\n", call + 1, ms, spoken.error().debug().c_str());
      ++failed;
      continue;
    }
    took.push_back(ms);
  }
  std::ranges::sort(took);
  if (!took.empty()) {
    std::printf("speak with voice %s (interrupting): %zu calls, median %.2f ms, max %.2f ms; %d failed\n",
                voice.c_str(), took.size(), took[took.size() / 2], took.back(), failed);
  }
  return 0;
}
