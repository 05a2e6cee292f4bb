#include "lib.hpp"

#include "audio.hpp"
#include "commands/state.hpp"
#include "platform/backends.hpp"
#include "platform/gtk/shell.hpp"
#include "startup.hpp"

namespace quillora {

void run() {
  Backends backends = system_backends();
  // The audio thread starts before anything else exists.
  AudioPlayer player = create_audio_player(backends.open_audio_output);
  // Connecting to the speech service (which may have to start first) runs
  // beside the window's start; the hook runs once the synthesiser is in.
  PendingSynthesiser synthesiser(backends.create_synthesiser);
  Dispatcher dispatcher = make_application_dispatcher();
  AppDescription description = build_description();
  run_gtk_application(
      description, dispatcher,
      SetupHook{[&](std::function<void()> ready) { synthesiser.when_ready(std::move(ready)); },
                [&](AppHandle& app) { run_setup_hook(app, std::move(player), synthesiser, backends); }});
}

}  // namespace quillora
