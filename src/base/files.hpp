// Whole-file reading and writing with errors as values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace quillora {

// A file longer than max_bytes is refused (Io "FileTooLarge") before more
// than that is read.
Result<std::string> read_whole_file(const std::filesystem::path& path,
                                    std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max());
// Replaces the file's content with text, all or nothing: the text goes to a
// new file beside it, is flushed to disk and renamed over the old one, so a
// crash or a full disk leaves the old content whole. A new file gets 0666
// before the umask; a replaced one keeps its permissions, and a symbolic link
// keeps pointing at the file it names, whose content is replaced.
Result<> write_whole_file(const std::filesystem::path& path, std::string_view text);

}  // namespace quillora
