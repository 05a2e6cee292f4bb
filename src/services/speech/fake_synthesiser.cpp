#include "services/speech/fake_synthesiser.hpp"
#include "base/standard_error.hpp"

#include <cstdio>
#include <optional>
#include <string>

namespace quillora {

namespace {

class FakeSynthesiser final : public Synthesiser {
 public:
  SpeechFeatures features() const override {
    SpeechFeatures features;
    features.stop = true;   // an interrupting utterance replaces the one before
    features.voice = true;  // voices can be selected
    return features;
  }

  SpeechResult<std::vector<Voice>> voices() override { return fake_voices(); }

  SpeechResult<> set_voice(const Voice& voice) override {
    selected_ = voice.id;
    return {};
  }

  SpeechResult<> set_playback_rate(double playback_rate) override {
    playback_rate_ = playback_rate;
    return {};
  }

  SpeechResult<> speak(std::string_view text, bool) override {
    // A slowed utterance names its speed after the voice; at 1.0 the line is the plain one.
    std::string speed = playback_rate_ == 1.0 ? "" : ", speed " + Json(playback_rate_).dump();
    write_to_stderr("fake speech: voice " + selected_.value_or("default") + speed + ": " + std::string(text) + "\n");
    return {};
  }

  // One line with the parts and, in brackets, the pause after each, so a
  // test can see where the pauses fall.
  SpeechResult<> speak_parts(const std::vector<SpokenPart>& parts, bool) override {
    std::string joined;
    for (const SpokenPart& part : parts) {
      joined += part.text;
      if (part.pause_after_ms > 0) joined += " [" + std::to_string(part.pause_after_ms) + " ms] ";
    }
    std::string speed = playback_rate_ == 1.0 ? "" : ", speed " + Json(playback_rate_).dump();
    write_to_stderr("fake speech: voice " + selected_.value_or("default") + speed + ", in parts: " + joined + "\n");
    return {};
  }

 private:
  std::optional<std::string> selected_;
  double playback_rate_ = 1.0;
};

}  // namespace

std::vector<Voice> fake_voices() {
  return {
      {"com.apple.speech.synthesis.voice.Alex", "Alex", Gender::Male, "en-US"},
      {"fake/alice", "Alice", Gender::Female, "en-US"},
      {"fake/robin", "Robin", std::nullopt, "en-GB"},
      {"fake/kenji", "Kenji", Gender::Male, "ja-JP"},
  };
}

std::unique_ptr<Synthesiser> make_fake_synthesiser() { return std::make_unique<FakeSynthesiser>(); }

}  // namespace quillora
