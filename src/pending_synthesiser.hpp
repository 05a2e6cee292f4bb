// The speech synthesiser, created on a thread of its own from the process's
// first moments. Connecting may have to start the desktop speech service,
// which takes a while; the window and its page come up meanwhile instead of
// waiting behind it.
#pragma once

#include <functional>
#include <memory>

#include "model/tts.hpp"

namespace quillora {

using SynthesiserResult = std::expected<std::unique_ptr<Synthesiser>, SpeechError>;

class PendingSynthesiser {
 public:
  // Starts `create` on a new thread; when no thread can be started, runs it here.
  explicit PendingSynthesiser(SynthesiserFactory create);

  // Calls `ready` once the result is in: at once (on this thread) when it
  // already is, otherwise on the creating thread. One callback per object.
  void when_ready(std::function<void()> ready);

  // The synthesiser or the error that creating it met; waits until it is in.
  // Hands the result over once.
  SynthesiserResult take();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace quillora
