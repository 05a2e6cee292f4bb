#pragma once

namespace quillora {

// Builds and runs the desktop application; returns only by ending the process.
[[noreturn]] void run();

}  // namespace quillora
