// The native start-up shared by the application and the devhost.
#pragma once

#include <string>

#include "commands/app_handle.hpp"
#include "domain/audio/audio_player.hpp"
#include "domain/backends.hpp"
#include "hosts/common/app_description.hpp"

namespace quillora {

// Builds the description on a short-lived thread with an 8 MiB stack; stops the
// process when the thread cannot be created or the description cannot be built.
AppDescription build_description();

// The start-up hook: registers the shared values. Runs on the event-loop
// thread before any command is delivered; stops the process on fatal
// failures. Creating the synthesiser does not wait for the speech service:
// the calls that need it do.
void run_setup_hook(AppHandle& app, AudioPlayer player, const Backends& backends);

// When the window closes: copies the study log into the day's backup if
// records were added or removed since the last copy (a daily copy still
// waiting is made now instead). A failure is reported, never fatal.
void back_up_on_close(AppHandle& app);

// When the window closes: a library being made is cancelled and its
// temporary files removed before the process ends (waits a few seconds at most).
void stop_library_creation_on_close(AppHandle& app);

}  // namespace quillora
