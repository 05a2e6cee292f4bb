/*
 * Bundles the audio, speech and opener factories for a host; no device or service is touched until
 * a factory is called.
 */
#include "services/backends.hpp"

#include "services/audio/null_output.hpp"
#include "services/audio/sdl_output.hpp"
#include "services/speech/fake_synthesiser.hpp"
#include "services/speech/kept_voices.hpp"
#include "services/speech/speech_dispatcher.hpp"
#include "services/xdg_opener.hpp"

namespace quillora {

Backends system_backends(std::chrono::milliseconds speech_connect_after) {
  return Backends{
      open_sdl_output,
      [speech_connect_after] { return connect_speech_dispatcher(kept_voices_file(), speech_connect_after); },
      [] { return make_xdg_opener(); }};
}

AudioOutputFactory null_audio_output() { return open_null_output; }

// The lambda names its return type so that the plain pointer is wrapped in the result type the
// factory must yield.
SynthesiserFactory fake_synthesiser() {
  return []() -> SpeechResult<std::unique_ptr<Synthesiser>> { return make_fake_synthesiser(); };
}

}  // namespace quillora
