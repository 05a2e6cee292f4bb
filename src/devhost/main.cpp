/*
 * Prints one line to standard error and exits with status 1.
 */
#include <cstdio>

int main() {
  std::fputs("quillora-devhost is not built yet\n", stderr);
  return 1;
}
