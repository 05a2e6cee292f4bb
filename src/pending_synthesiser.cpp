/*
 * Creates the synthesiser on a detached thread and keeps the outcome in a State shared by that
 * thread and the owner, so either may go first. finish stores the result, wakes take and runs the
 * callback that when_ready left.
 */
#include "pending_synthesiser.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace quillora {

struct PendingSynthesiser::State {
  std::mutex mutex;
  std::condition_variable finished;
  std::optional<SynthesiserResult> result;
  std::function<void()> ready;

  void finish(SynthesiserResult created) {
    std::function<void()> callback;
    {
      std::lock_guard lock(mutex);
      result = std::move(created);
      callback = std::move(ready);
    }
    finished.notify_all();
    // Called with the mutex released, so the callback may itself call take, which locks it.
    if (callback) callback();
  }
};

PendingSynthesiser::PendingSynthesiser(SynthesiserFactory create) : state_(std::make_shared<State>()) {
  try {
    // Detached: the creating thread owns what it needs, and the process may
    // end (a closed window) while the service is still starting.
    std::thread([state = state_, create] { state->finish(create()); }).detach();
  } catch (const std::system_error&) {
    // No callback can be registered yet, so finish only stores the result.
    state_->finish(create());
  }
}

void PendingSynthesiser::when_ready(std::function<void()> ready) {
  {
    std::lock_guard lock(state_->mutex);
    // Checking and storing under one lock means finish either finds the callback or has already
    // set the result; none is lost.
    if (!state_->result) {
      state_->ready = std::move(ready);
      return;
    }
  }
  ready();
}

SynthesiserResult PendingSynthesiser::take() {
  std::unique_lock lock(state_->mutex);
  state_->finished.wait(lock, [&] { return state_->result.has_value(); });
  SynthesiserResult result = std::move(*state_->result);
  // The optional stays filled, so a second take returns this error instead of waiting or handing
  // out an empty pointer.
  state_->result = std::unexpected(SpeechError{"the synthesiser was already taken"});
  return result;
}

}  // namespace quillora
