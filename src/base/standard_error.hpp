// Writing the process's diagnostic lines to standard error.
#pragma once

#include <string_view>

namespace quillora {

// Writes the text exactly as given (the caller adds any line break) and
// flushes, so that lines from several threads and a crash right after both
// leave complete lines behind.
void write_to_stderr(std::string_view text);

}  // namespace quillora
