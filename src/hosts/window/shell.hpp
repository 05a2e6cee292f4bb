// The desktop window shell over GTK 3 and WebKitGTK. No GTK type crosses this header.
#pragma once

#include <functional>

#include "commands/app_handle.hpp"
#include "commands/dispatcher.hpp"
#include "hosts/common/app_description.hpp"

namespace quillora {

// Builds the application (menu bar, URL scheme, bridge), opens the window
// "main" when the loop is ready, runs the hook on the event-loop thread, then
// delivers page calls to the dispatcher until the window closes or Quit.
// Then ends the process with the loop's exit status, without a shutdown step:
// the shared values (audio thread, synthesiser, database pool) are neither
// stopped nor flushed.
// `close_hook` runs on the event-loop thread once the loop has ended, before the process ends.
[[noreturn]] void run_gtk_application(const AppDescription& description, const Dispatcher& dispatcher,
                                      std::function<void(AppHandle&)> setup_hook,
                                      std::function<void(AppHandle&)> close_hook);

}  // namespace quillora
