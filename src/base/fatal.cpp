/*
 * Ends the process at once, without running destructors or exit handlers.
 */
#include "base/fatal.hpp"
#include "base/standard_error.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quillora {

void fatal(std::string_view message) {
  std::string line(message);
  line += '\n';
  write_to_stderr(line);
  std::_Exit(101);
}

}  // namespace quillora
