#include "platform/backends.hpp"

namespace quillora {

Backends system_backends() {
  Backends backends;
  backends.open_audio_output = [] { return std::unique_ptr<AudioOutput>(); };
  backends.create_synthesiser = []() -> std::expected<std::unique_ptr<Synthesiser>, SpeechError> {
    return std::make_unique<Synthesiser>();
  };
  return backends;
}

}  // namespace quillora
