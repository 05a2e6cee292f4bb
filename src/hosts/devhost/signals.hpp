// Ending the devhost on SIGINT and SIGTERM.
#pragma once

namespace quillora::devhost {

// Blocks SIGINT and SIGTERM in the calling thread (and so in every thread it
// creates afterwards) and starts a thread that waits for either and ends the
// process as the signal's default action would. Call before other threads exist.
void end_on_termination_signals();

}  // namespace quillora::devhost
