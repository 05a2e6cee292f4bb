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

// Writes text into a new file beside `path` (its name with a ".tmp-" ending),
// flushed to disk, and returns that file's path. The caller renames it into
// place or removes it.
Result<std::filesystem::path> write_temporary_file_beside(const std::filesystem::path& path, std::string_view text);

// Renames from to `to` in one step unless `to` exists; then answers false and
// changes nothing. On a file system that cannot rename without replacing, a
// hard link and the removal of `from` do the same.
Result<bool> rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes a directory's entries (a rename into it) to disk; best effort.
void flush_directory(const std::filesystem::path& dir);

}  // namespace quillora
