// Speech synthesis: the synthesiser interface and the shared synthesiser.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "guarded.hpp"

namespace quillora {

struct SpeechError {
  std::string debug;  // the synthesiser error's debug text
};

class Synthesiser {
 public:
  virtual ~Synthesiser() = default;
};

using SynthesiserFactory = std::function<std::expected<std::unique_ptr<Synthesiser>, SpeechError>()>;

struct CommandEnvTts {
  explicit CommandEnvTts(std::unique_ptr<Synthesiser> synthesiser) : tts(std::move(synthesiser)) {}
  Guarded<std::unique_ptr<Synthesiser>> tts;
};

}  // namespace quillora
