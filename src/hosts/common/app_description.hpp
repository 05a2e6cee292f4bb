// The build-time description of the application: its names, version and the
// one window it opens.
#pragma once

#include <string>

#include "base/app_identity.hpp"

namespace quillora {

struct AppDescription {
  std::string product_name = "Quillora";
  std::string description = "Quillora App";
  std::string version{kAppVersion};
  std::string executable = "app-quillora";
  std::string identifier{kAppIdentifier};
  std::string window_label = "main";
  std::string window_title = "Quillora";
  int window_width = 1000;
  int window_height = 800;
  std::string window_url = "index.html";
};

}  // namespace quillora
