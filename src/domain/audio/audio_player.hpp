// The audio player: a thread that owns the output and obeys commands taken
// from an unbounded first-in-first-out channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "formats/sound/audio_clip.hpp"
#include "formats/sound/phrase_pauses.hpp"

namespace quillora {

struct AudioCommand {
  enum class Kind { Pause, Clear, Play };
  Kind kind;
  std::vector<std::uint8_t> bytes;  // the encoded clip, for Play
  // The listening speed, for Play: 1.0 plays the samples as they are; below
  // it the clip is slowed down with its pitch kept.
  double playback_rate = 1.0;
  // For Play, applied after the slowing: the part of the clip to play and
  // whether its pauses are lengthened. Plain plays the clip as decoded.
  ClipShape shape = {};

  static AudioCommand pause() { return {Kind::Pause, {}}; }
  static AudioCommand clear() { return {Kind::Clear, {}}; }
  static AudioCommand play(std::vector<std::uint8_t> bytes, double playback_rate = 1.0, ClipShape shape = {}) {
    return {Kind::Play, std::move(bytes), playback_rate, std::move(shape)};
  }
};

// The sink on one output device. Only the audio thread calls these.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Queues the clip behind any clip already queued or playing.
  virtual void append(std::unique_ptr<AudioClip> clip) = 0;
  // Stops producing sound; the current clip keeps its position.
  virtual void pause() = 0;
  virtual void unpause() = 0;
  // Drops every queued or playing clip and returns once the output no longer
  // touches any of them. Does not change whether the sink is paused.
  virtual void clear() = 0;
};

// Opens the output at thread start; nullptr when no output could be opened
// (the factory has said why on standard error).
using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

// The shared part of outputs whose device pulls samples on its own thread:
// clips in the device's format, played one after the other. render() is the
// device side; the AudioOutput operations are the audio thread's side. The
// mutex is held only while a block of samples is produced, so clear() returns
// exactly when the device has let go of the clips.
class PulledSink final : public AudioOutput {
 public:
  explicit PulledSink(int channels) : channels_(channels) {}

  void append(std::unique_ptr<AudioClip> clip) override;
  void pause() override;
  void unpause() override;
  void clear() override;

  int channels() const { return channels_; }
  // Fills frames * channels() samples: clip data, then silence when paused or out of clips.
  void render(float* out, std::size_t frames);
  // Whether render() would produce clip data now.
  bool playing() const;

 private:
  const int channels_;
  mutable std::mutex mutex_;
  bool paused_ = false;
  std::vector<std::unique_ptr<AudioClip>> clips_;  // front first
};

// The sending end of the audio thread's channel. Copies share one sender:
// when the last copy goes, the channel closes and the thread ends.
class AudioPlayer {
 public:
  struct Channel;
  struct Sender;
  explicit AudioPlayer(std::shared_ptr<Sender> sender) : sender_(std::move(sender)) {}
  // Queues the command; false only when the audio thread is gone.
  bool send(AudioCommand command) const;
  // Pause, Clear, then Play: whatever was playing falls silent and goes, and
  // the clip starts from its beginning with no overlap.
  bool play_from_start(std::vector<std::uint8_t> bytes, double playback_rate = 1.0, ClipShape shape = {}) const;

 private:
  std::shared_ptr<Sender> sender_;
};

// Starts the audio thread (detached), which opens its output with the factory.
// Ends the process when the thread cannot be started.
AudioPlayer create_audio_player(AudioOutputFactory open_output);

}  // namespace quillora
