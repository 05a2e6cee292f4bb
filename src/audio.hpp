// The audio player: a thread that owns the output and obeys commands taken
// from an unbounded first-in-first-out channel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quillora {

struct AudioCommand {
  enum class Kind { Pause, Clear, Play };
  Kind kind;
  std::vector<std::uint8_t> bytes;  // the encoded clip, for Play
};

// Where decoded sound goes; provided by the host (a device, or a silent one).
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
};

using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

class AudioPlayer {
 public:
  struct Channel;
  explicit AudioPlayer(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
  // Queues the command; false only when the audio thread is gone.
  bool send(AudioCommand command) const;

 private:
  std::shared_ptr<Channel> channel_;
};

// Starts the audio thread (detached), which opens its output with the factory.
AudioPlayer create_audio_player(AudioOutputFactory open_output);

}  // namespace quillora
