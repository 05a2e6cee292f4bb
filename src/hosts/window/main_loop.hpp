// Reaching the GTK main loop from other threads: GTK and WebKit are touched
// on the main loop only, so work finished elsewhere is posted there.
#pragma once

#include <functional>

namespace quillora::gtk {

// Runs the task on the main loop at its next turn (never inline). Safe from any thread.
void post_to_main_loop(std::function<void()> task);

}  // namespace quillora::gtk
