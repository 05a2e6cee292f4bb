/*
 * Hands commands from callers to one detached thread through a queue guarded by a mutex. The
 * thread and the player share ownership of that queue, so it lives as long as either still holds
 * it.
 */
#include "audio.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quillora {

struct AudioPlayer::Channel {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<AudioCommand> queue;
};

bool AudioPlayer::send(AudioCommand command) const {
  {
    std::lock_guard lock(channel_->mutex);
    channel_->queue.push_back(std::move(command));
  }
  // Notified after the lock is released, so the woken thread need not wait for it.
  channel_->ready.notify_one();
  return true;
}

AudioPlayer create_audio_player(AudioOutputFactory open_output) {
  auto channel = std::make_shared<AudioPlayer::Channel>();
  std::thread([channel, open_output = std::move(open_output)] {
    auto output = open_output ? open_output() : nullptr;
    for (;;) {
      std::unique_lock lock(channel->mutex);
      channel->ready.wait(lock, [&] { return !channel->queue.empty(); });
      channel->queue.pop_front();
    }
  }).detach();
  return AudioPlayer(channel);
}

}  // namespace quillora
