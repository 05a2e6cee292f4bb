/*
 * Writes by byte count, so text needs no terminating NUL.
 */
#include "base/standard_error.hpp"

#include <cstdio>

namespace quillora {

void write_to_stderr(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace quillora
