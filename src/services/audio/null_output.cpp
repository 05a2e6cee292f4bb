/*
 * Plays clips into a scratch buffer on a thread paced by the steady clock. Callers change the sink
 * and then wake that thread, which sleeps on a condition variable while nothing plays. The mutex
 * guards the stop flag and the decision to sleep, not the rendering itself.
 */
#include "services/audio/null_output.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/standard_error.hpp"
#include "services/audio/audio_convert.hpp"

namespace quillora {

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr std::size_t kBlockFrames = kRate / 50;

class NullOutput final : public AudioOutput {
 public:
  NullOutput() : sink_(kChannels), puller_([this] { pull(); }) {}
  ~NullOutput() override {
    {
      std::lock_guard lock(mutex_);
      // Set under the mutex so the puller cannot miss it between testing its condition and going
      // to sleep.
      stopping_ = true;
    }
    wake_.notify_one();
    puller_.join();
  }

  void append(std::unique_ptr<AudioClip> clip) override {
    auto converted = convert_clip(std::move(clip), kRate, kChannels);
    if (!converted) {
      write_to_stderr("audio: cannot play the clip: " + converted.error().debug() + "\n");
      return;
    }
    sink_.append(std::move(*converted));
    wake();
  }
  // Needs no wake: a running puller sees the pause at its next look, and a sleeping one has
  // nothing to do.
  void pause() override { sink_.pause(); }
  void unpause() override {
    sink_.unpause();
    wake();
  }
  void clear() override { sink_.clear(); }

 private:
  // Renders one block per block time while there is something to play; sleeps otherwise.
  void pull() {
    std::vector<float> block(kBlockFrames * kChannels);
    // 1,000,000 * 960 / 48000 gives 20,000 microseconds.
    const auto period = std::chrono::microseconds(1'000'000 * kBlockFrames / kRate);
    auto next = std::chrono::steady_clock::now();
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        if (!sink_.playing()) {
          wake_.wait(lock, [&] { return stopping_ || sink_.playing(); });
          // Restarts the schedule after idling; with the old deadline, the missed blocks would be
          // rendered in a rush.
          next = std::chrono::steady_clock::now();
        }
        if (stopping_) return;
      }
      sink_.render(block.data(), kBlockFrames);
      // Steps from the previous deadline, not from now, so rendering time does not add up to
      // drift.
      next += period;
      std::this_thread::sleep_until(next);
    }
  }

  // Taking the mutex orders the change before the puller's next look at the sink.
  void wake() {
    { std::lock_guard lock(mutex_); }
    wake_.notify_one();
  }

  PulledSink sink_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread puller_;  // last: starts once everything it uses exists
};

}  // namespace

std::unique_ptr<AudioOutput> open_null_output() { return std::make_unique<NullOutput>(); }

}  // namespace quillora
