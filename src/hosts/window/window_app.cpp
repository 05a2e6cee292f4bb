#include "hosts/window/window_app.hpp"

#include <malloc.h>

#include <chrono>
#include <expected>
#include <memory>

#include "commands/dispatcher.hpp"
#include "domain/audio/audio_player.hpp"
#include "hosts/common/startup.hpp"
#include "hosts/window/shell.hpp"
#include "services/backends.hpp"

namespace quillora {

namespace {

// Long enough for the page's first screen on a quiet machine (about a second
// after start), short enough that speech is ready soon after.
constexpr std::chrono::milliseconds kSpeechConnectAfter(2000);

// Answers the start-up hook's one call with a synthesiser made earlier.
SynthesiserFactory made_before(std::expected<std::unique_ptr<Synthesiser>, SpeechError> made) {
  auto kept = std::make_shared<decltype(made)>(std::move(made));
  return [kept] { return std::move(*kept); };
}

}  // namespace

void run() {
  // Two malloc arenas, before any thread exists: glibc's default gives each
  // new thread an arena of its own (up to eight per core), each keeping its
  // own free pages, while the threads here mostly wait. Measured, about
  // 1.5 MiB less resident memory after a start.
  mallopt(M_ARENA_MAX, 2);
  // The speech service's start (a second or more of work when it is not
  // running yet) waits until the page has drawn its first screen, unless a
  // call needs speech before (a first start's diagnose, with no voices kept).
  Backends backends = system_backends(kSpeechConnectAfter);
  // Making the synthesiser is quick and local. Made before GTK starts, on a
  // first start its voice listing (which starts the service) overlaps GTK's
  // and the web process's start; the start-up hook still takes it, and
  // reports a failure, in its place among the hook's steps.
  backends.create_synthesiser = made_before(backends.create_synthesiser());
  // The audio thread starts before anything else exists.
  AudioPlayer player = create_audio_player(backends.open_audio_output);
  Dispatcher dispatcher = make_application_dispatcher();
  AppDescription description = build_description();
  run_gtk_application(
      description, dispatcher, [&](AppHandle& app) { run_setup_hook(app, std::move(player), backends); },
      [](AppHandle& app) {
        stop_library_creation_on_close(app);
        back_up_on_close(app);
      });
}

}  // namespace quillora
