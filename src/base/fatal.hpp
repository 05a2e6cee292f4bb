// Ending the process on failures that cannot be handled.
#pragma once

#include <string_view>

namespace quillora {

// Writes the message and a line break to standard error and ends the process with status 101.
[[noreturn]] void fatal(std::string_view message);

}  // namespace quillora
