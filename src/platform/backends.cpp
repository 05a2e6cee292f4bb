/*
 * Supplies the factories through which a host gets its sound output, speech and opener, real or
 * substitute. Nothing is opened or connected here; that happens when a caller invokes a factory.
 */
#include "platform/backends.hpp"

#include "platform/fake_synthesiser.hpp"
#include "platform/kept_voices.hpp"
#include "platform/null_output.hpp"
#include "platform/sdl_output.hpp"
#include "platform/speech_dispatcher.hpp"
#include "platform/xdg_opener.hpp"

namespace quillora {

Backends system_backends(std::chrono::milliseconds speech_connect_after) {
  return Backends{
      open_sdl_output,
      [speech_connect_after] { return connect_speech_dispatcher(kept_voices_file(), speech_connect_after); },
      [] { return make_xdg_opener(); }};
}

AudioOutputFactory null_audio_output() { return open_null_output; }

SynthesiserFactory fake_synthesiser() {
  return []() -> SpeechResult<std::unique_ptr<Synthesiser>> { return make_fake_synthesiser(); };
}

}  // namespace quillora
