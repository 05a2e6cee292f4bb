// Clips for audio tests: WAV bytes built from known samples, and decoded
// clips of a constant value that can report when they are released.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "domain/audio/audio_player.hpp"
#include "formats/sound/wav_file.hpp"

namespace quillora::testing {

// n 16-bit samples that differ from one another: (i * step) folded into range.
inline std::vector<std::int16_t> ramp(std::size_t n, int step) {
  std::vector<std::int16_t> samples(n);
  for (std::size_t i = 0; i < n; ++i) samples[i] = static_cast<std::int16_t>((static_cast<long>(i) * step) % 30000);
  return samples;
}

// A PCM WAV file holding the samples (interleaved when channels > 1).
inline std::vector<std::uint8_t> make_wav(const std::vector<std::int16_t>& samples, int rate, int channels) {
  return encode_wav(samples, rate, channels);
}

inline std::vector<std::uint8_t> read_fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(QUILLORA_SOURCE_DIR) / "tests/fixtures/audio" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A decoded clip of `frames` frames all equal to value; bumps *released when destroyed.
class ConstantClip final : public AudioClip {
 public:
  ConstantClip(std::size_t frames, int channels, float value, std::shared_ptr<int> released)
      : left_(frames), channels_(channels), value_(value), released_(std::move(released)) {}
  ~ConstantClip() override {
    if (released_) ++*released_;
  }
  int channels() const override { return channels_; }
  int sample_rate() const override { return 8000; }
  std::size_t read(float* out, std::size_t frames) override {
    std::size_t n = std::min(frames, left_);
    std::fill(out, out + n * static_cast<std::size_t>(channels_), value_);
    left_ -= n;
    return n;
  }

 private:
  std::size_t left_;
  int channels_;
  float value_;
  std::shared_ptr<int> released_;
};

inline std::unique_ptr<AudioClip> constant_clip(std::size_t frames, int channels, float value,
                                                std::shared_ptr<int> released = nullptr) {
  return std::make_unique<ConstantClip>(frames, channels, value, std::move(released));
}

// Reads a clip to its end.
inline std::vector<float> read_all(AudioClip& clip) {
  std::vector<float> all;
  std::vector<float> block(1000 * static_cast<std::size_t>(clip.channels()));
  while (std::size_t got = clip.read(block.data(), 1000)) {
    all.insert(all.end(), block.begin(),
               block.begin() + static_cast<long>(got * static_cast<std::size_t>(clip.channels())));
  }
  return all;
}

// What the audio thread asked of its output, in order.
class CallLog {
 public:
  void note(const char* call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
  }
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::size_t count(const std::string& call) const {
    auto all = calls();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), call));
  }
  // Waits (up to ten seconds) until the call was made `times` times.
  bool wait_for(const std::string& call, std::size_t times) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (count(call) < times) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

// An output over a sink that the test owns: the test plays the device's part
// by calling render() on the sink, and the log says what the thread did.
class RecordingOutput final : public AudioOutput {
 public:
  RecordingOutput(PulledSink& sink, std::shared_ptr<CallLog> log) : sink_(sink), log_(std::move(log)) {}
  void append(std::unique_ptr<AudioClip> clip) override {
    sink_.append(std::move(clip));
    log_->note("append");
  }
  void pause() override {
    sink_.pause();
    log_->note("pause");
  }
  void unpause() override {
    sink_.unpause();
    log_->note("unpause");
  }
  void clear() override {
    sink_.clear();
    log_->note("clear");
  }

 private:
  PulledSink& sink_;
  std::shared_ptr<CallLog> log_;
};

// The factory the audio thread calls once, giving it a recording output.
inline AudioOutputFactory hand_over(PulledSink& sink, std::shared_ptr<CallLog> log) {
  return [&sink, log] { return std::make_unique<RecordingOutput>(sink, log); };
}

// What a device pulling `frames` frames from the sink would hear.
inline std::vector<float> render(PulledSink& sink, std::size_t frames) {
  std::vector<float> out(frames * static_cast<std::size_t>(sink.channels()));
  sink.render(out.data(), frames);
  return out;
}

}  // namespace quillora::testing
