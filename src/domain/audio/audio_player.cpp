#include "domain/audio/audio_player.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "base/fatal.hpp"
#include "domain/audio/loaded_clip.hpp"

namespace quillora {

// ---- PulledSink

void PulledSink::append(std::unique_ptr<AudioClip> clip) {
  std::lock_guard lock(mutex_);
  clips_.push_back(std::move(clip));
}

void PulledSink::pause() {
  std::lock_guard lock(mutex_);
  paused_ = true;
}

void PulledSink::unpause() {
  std::lock_guard lock(mutex_);
  paused_ = false;
}

void PulledSink::clear() {
  std::vector<std::unique_ptr<AudioClip>> dropped;
  {
    // Once the lock is ours the device is outside render() and cannot touch the clips again.
    std::lock_guard lock(mutex_);
    dropped.swap(clips_);
  }
  // The clips (and the bytes they stream from) are released here, off the device's thread.
}

bool PulledSink::playing() const {
  std::lock_guard lock(mutex_);
  return !paused_ && !clips_.empty();
}

void PulledSink::render(float* out, std::size_t frames) {
  const std::size_t channels = static_cast<std::size_t>(channels_);
  std::size_t done = 0;
  {
    std::lock_guard lock(mutex_);
    while (!paused_ && done < frames && !clips_.empty()) {
      std::size_t got = clips_.front()->read(out + done * channels, frames - done);
      done += got;
      // A clip that gives fewer frames than asked has ended.
      if (done < frames) clips_.erase(clips_.begin());
    }
  }
  std::fill(out + done * channels, out + frames * channels, 0.0f);
}

// ---- The channel and the thread

struct AudioPlayer::Channel {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<AudioCommand> queue;
  bool closed = false;         // every sender is gone
  bool receiver_gone = false;  // the audio thread has ended

  // Blocks until a command arrives; nothing once the channel is closed and drained.
  std::optional<AudioCommand> receive() {
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return !queue.empty() || closed; });
    if (queue.empty()) return std::nullopt;
    AudioCommand command = std::move(queue.front());
    queue.pop_front();
    return command;
  }

  // No command waits and more may come.
  bool nothing_queued() {
    std::lock_guard lock(mutex);
    return queue.empty() && !closed;
  }
};

struct AudioPlayer::Sender {
  explicit Sender(std::shared_ptr<Channel> channel) : channel(std::move(channel)) {}
  ~Sender() {
    {
      std::lock_guard lock(channel->mutex);
      channel->closed = true;
    }
    channel->ready.notify_one();
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  std::shared_ptr<Channel> channel;
};

bool AudioPlayer::send(AudioCommand command) const {
  Channel& channel = *sender_->channel;
  {
    std::lock_guard lock(channel.mutex);
    if (channel.receiver_gone) return false;
    channel.queue.push_back(std::move(command));
  }
  channel.ready.notify_one();
  return true;
}

bool AudioPlayer::play_from_start(std::vector<std::uint8_t> bytes, double playback_rate, ClipShape shape) const {
  return send(AudioCommand::pause()) && send(AudioCommand::clear()) &&
         send(AudioCommand::play(std::move(bytes), playback_rate, std::move(shape)));
}

namespace {

void report(const std::string& line) {
  std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// Stands in when no output device could be opened: clips are dropped at once.
class DiscardingOutput final : public AudioOutput {
 public:
  void append(std::unique_ptr<AudioClip>) override {}
  void pause() override {}
  void unpause() override {}
  void clear() override {}
};

void obey(AudioOutput& output, LoadedClip& loaded, AudioCommand command) {
  switch (command.kind) {
    case AudioCommand::Kind::Pause:
      output.pause();
      break;
    case AudioCommand::Kind::Clear:
      output.clear();
      output.pause();
      break;
    case AudioCommand::Kind::Play: {
      auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(command.bytes));
      const double rate = command.playback_rate;
      const bool plain = command.shape.plain();
      // A plain clip streams as it is decoded. The part, the lengthened
      // pauses and the repeats are cut from the clip as slowed, so the speed
      // and they combine; they slice the loaded clip's analysis.
      auto clip = [&]() -> Result<std::unique_ptr<AudioClip>> {
        if (plain) return LoadedClip::open(bytes, rate);
        auto analysed = loaded.analysed(bytes, rate);
        if (!analysed) return std::unexpected(analysed.error());
        return shaped_clip(**analysed, command.shape);
      }();
      if (!clip) {
        // A bad clip is skipped; the thread goes on serving.
        report("audio: cannot play the clip: " + clip.error().debug());
        break;
      }
      output.append(std::move(*clip));
      output.unpause();
      // Once it sounds, the clip is analysed between commands, ready for a phrase replay.
      if (plain) loaded.load(std::move(bytes), rate);
      break;
    }
  }
}

void serve(AudioPlayer::Channel& channel, const AudioOutputFactory& open_output) {
  std::unique_ptr<AudioOutput> output = open_output ? open_output() : nullptr;
  if (!output) output = std::make_unique<DiscardingOutput>();
  LoadedClip loaded;
  for (;;) {
    // While no command waits, the loaded clip's analysis goes on a block at a time.
    if (loaded.analysing() && channel.nothing_queued()) {
      loaded.step();
      continue;
    }
    auto command = channel.receive();
    if (!command) break;
    obey(*output, loaded, std::move(*command));
  }
  // Closed: the output (and its device) is released before the thread ends.
}

}  // namespace

AudioPlayer create_audio_player(AudioOutputFactory open_output) {
  auto channel = std::make_shared<AudioPlayer::Channel>();
  try {
    std::thread([channel, open_output = std::move(open_output)] {
      serve(*channel, open_output);
      std::lock_guard lock(channel->mutex);
      channel->receiver_gone = true;
    }).detach();
  } catch (const std::system_error& e) {
    fatal(std::string("failed to spawn the audio thread: ") + e.what());
  }
  return AudioPlayer(std::make_shared<AudioPlayer::Sender>(channel));
}

}  // namespace quillora
