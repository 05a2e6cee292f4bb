#include "services/audio/sdl_output.hpp"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "base/handle.hpp"
#include "base/standard_error.hpp"
#include "services/audio/audio_convert.hpp"

namespace quillora {

namespace {

void report(const std::string& line) { write_to_stderr(line + "\n"); }

// Keeps SDL's audio subsystem up for as long as it lives.
class AudioSubsystem {
 public:
  // The host keeps its own SIGINT and SIGTERM handling.
  AudioSubsystem() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ok_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  ~AudioSubsystem() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  AudioSubsystem(const AudioSubsystem&) = delete;
  AudioSubsystem& operator=(const AudioSubsystem&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

using audio_device_handle = handle<SDL_AudioDeviceID, SDL_CloseAudioDevice>;

class SdlOutput final : public AudioOutput {
 public:
  explicit SdlOutput(std::unique_ptr<AudioSubsystem> subsystem) : subsystem_(std::move(subsystem)) {}
  ~SdlOutput() override { device_.reset(); }

  // Devices open paused, so the callback cannot run before start() has set
  // the sink up in the format the device granted.
  Result<> open(SDL_AudioSpec wanted) {
    wanted.callback = &SdlOutput::pull;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (id == 0) return std::unexpected(Error::generic(SDL_GetError()));
    device_.reset(id);
    rate_ = obtained.freq;
    sink_ = std::make_unique<PulledSink>(obtained.channels);
    SDL_PauseAudioDevice(device_.get(), 0);
    return {};
  }

  void append(std::unique_ptr<AudioClip> clip) override {
    auto converted = convert_clip(std::move(clip), rate_, sink_->channels());
    if (!converted) {
      report("audio: cannot play the clip: " + converted.error().debug());
      return;
    }
    sink_->append(std::move(*converted));
  }
  void pause() override { sink_->pause(); }
  void unpause() override { sink_->unpause(); }
  void clear() override { sink_->clear(); }

 private:
  static void pull(void* self, Uint8* stream, int length) {
    PulledSink& sink = *static_cast<SdlOutput*>(self)->sink_;
    std::size_t frame_bytes = sizeof(float) * static_cast<std::size_t>(sink.channels());
    sink.render(reinterpret_cast<float*>(stream), static_cast<std::size_t>(length) / frame_bytes);
  }

  std::unique_ptr<AudioSubsystem> subsystem_;
  int rate_ = 0;
  std::unique_ptr<PulledSink> sink_;
  audio_device_handle device_;  // closed first: the callback stops before the sink goes
};

}  // namespace

std::unique_ptr<AudioOutput> open_sdl_output() {
  auto subsystem = std::make_unique<AudioSubsystem>();
  if (!subsystem->ok()) {
    report(std::string("audio: no audio output, clips will not be heard: ") + SDL_GetError());
    return nullptr;
  }
  // Ask for the default device's own rate and channels where SDL can tell them.
  SDL_AudioSpec wanted{};
  char* name = nullptr;
  if (SDL_GetDefaultAudioInfo(&name, &wanted, 0) != 0) {
    wanted = SDL_AudioSpec{};
    wanted.freq = 48000;
    wanted.channels = 2;
  }
  SDL_free(name);
  wanted.format = AUDIO_F32SYS;
  wanted.samples = 1024;

  auto output = std::make_unique<SdlOutput>(std::move(subsystem));
  if (auto opened = output->open(wanted); !opened) {
    report("audio: no audio output, clips will not be heard: " + opened.error().debug());
    return nullptr;
  }
  return output;
}

}  // namespace quillora
