// Whole-file reading and writing with errors as values.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "preclude.hpp"

namespace quillora {

Result<std::string> read_whole_file(const std::filesystem::path& path);
// Creates or truncates the file (0666 before the umask) and writes all of text.
Result<> write_whole_file(const std::filesystem::path& path, std::string_view text);

}  // namespace quillora
