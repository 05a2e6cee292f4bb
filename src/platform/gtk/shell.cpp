/*
 * Prints a notice to standard error and returns 1, leaving its arguments and the hook unused.
 */
#include "platform/gtk/shell.hpp"

#include <cstdio>

namespace quillora {

int run_gtk_application(const AppDescription&, const Dispatcher&, std::function<void(AppHandle&)>) {
  std::fputs("the window shell is not built yet\n", stderr);
  return 1;
}

}  // namespace quillora
