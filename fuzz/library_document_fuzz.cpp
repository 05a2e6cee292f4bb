// Feeds arbitrary text to the library document reader. Whatever it accepts
// must survive the writer: written back and read again, it is the same library.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "domain/library/library.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto library = quillora::parse_library(text);
  if (!library) return 0;
  auto written = quillora::library_to_yaml(*library);
  if (!written) std::abort();
  auto again = quillora::parse_library(*written);
  if (!again || !(*again == *library)) std::abort();
  return 0;
}
