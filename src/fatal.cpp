/*
 * Ends the process with status 101 after one line on standard error, running no destructors or
 * exit handlers.
 */
#include "fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quillora {

void fatal(std::string_view message) {
  std::string line(message);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::_Exit(101);
}

}  // namespace quillora
