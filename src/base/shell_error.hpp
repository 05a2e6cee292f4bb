// An error of the window shell, in practice "the configuration directory
// cannot be resolved".
#pragma once

#include <string>

namespace quillora {

struct ShellError {
  std::string display;  // what the page shows
  std::string debug;    // what diagnostics print
};

}  // namespace quillora
