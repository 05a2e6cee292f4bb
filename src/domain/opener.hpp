// Handing a URL or a folder to the desktop's opener (the program registered
// for the URL's scheme, the file manager). The hosts plug one in; tests use
// stand-ins.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "base/error.hpp"

namespace quillora {

class Opener {
 public:
  virtual ~Opener() = default;
  // Starts the opener on the target and returns without waiting for it; the
  // error is why it could not be started.
  virtual Result<> open(const std::string& target) = 0;
  // Shows the existing directory in the file manager. Waits a bounded time
  // for the opener to report failure; one still running after that is taken
  // to be showing it.
  virtual Result<> reveal(const std::filesystem::path& directory) = 0;
};

}  // namespace quillora
