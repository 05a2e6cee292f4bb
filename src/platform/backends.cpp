#include "platform/backends.hpp"

namespace quillora {

namespace {
SynthesiserFactory placeholder_synthesiser() {
  return []() -> std::expected<std::unique_ptr<Synthesiser>, SpeechError> { return std::make_unique<Synthesiser>(); };
}
}  // namespace

Backends system_backends() {
  return Backends{[] { return std::unique_ptr<AudioOutput>(); }, placeholder_synthesiser()};
}

AudioOutputFactory null_audio_output() {
  return [] { return std::unique_ptr<AudioOutput>(); };
}

SynthesiserFactory fake_synthesiser() { return placeholder_synthesiser(); }

}  // namespace quillora
