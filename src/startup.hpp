// The native start-up shared by the application and the devhost.
#pragma once

#include <string>

#include "app_description.hpp"
#include "app_handle.hpp"
#include "audio.hpp"
#include "host_backends.hpp"
#include "pending_synthesiser.hpp"

namespace quillora {

// Builds the description on a short-lived thread with an 8 MiB stack; stops the
// process when the thread cannot be created or the description cannot be built.
AppDescription build_description();

// The start-up hook: registers the shared values, the synthesiser among them
// once `synthesiser` has it (waiting for it when it has not). Runs on the
// event-loop thread before any command is delivered; stops the process on
// fatal failures.
void run_setup_hook(AppHandle& app, AudioPlayer player, PendingSynthesiser& synthesiser, const Backends& backends);

}  // namespace quillora
