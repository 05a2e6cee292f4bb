/*
 * Reads files whole up to a size limit, and replaces them so that a reader sees either the old
 * content or the new. A write goes to a new file in the same directory, is flushed, and is then
 * renamed over the target; the directory is flushed last. Failures come back as errors built from
 * errno, and temporary files are removed when a step fails.
 */
#include "base/files.hpp"
#include "base/unique_fd.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <utility>

namespace quillora {

namespace {

Error too_large(std::uint64_t max_bytes) {
  return Error::io_custom("FileTooLarge", "the file is larger than " + std::to_string(max_bytes) + " bytes");
}

}  // namespace

Result<std::string> read_whole_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(Error::io_from_errno(errno));
  std::string out;
  struct stat st {};
  // The reported size serves only to refuse early and to reserve memory. It may be 0 or out of
  // date, so the loop below applies the limit again.
  if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) {
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) return std::unexpected(too_large(max_bytes));
    out.reserve(static_cast<std::size_t>(st.st_size));
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(Error::io_from_errno(errno));
    }
    if (n == 0) break;
    // Subtracting avoids an overflowing sum, and cannot wrap because out never exceeds the limit.
    // With a limit of 10 and 8 bytes read, 3 more are refused since 3 > 2.
    if (static_cast<std::uint64_t>(n) > max_bytes - out.size()) return std::unexpected(too_large(max_bytes));
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

namespace {

Result<> write_all(int fd, std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(Error::io_from_errno(errno));
    }
    // A write may take only part of the text, so the loop goes on from where it stopped.
    written += static_cast<std::size_t>(n);
  }
  return {};
}

// The file a write to this path changes: the target of a symbolic link.
std::filesystem::path written_file(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return path;
  auto target = std::filesystem::canonical(path, ec);
  return ec ? path : target;
}

// A new, empty file beside `path` that no one else uses.
Result<std::pair<UniqueFd, std::filesystem::path>> create_sibling(const std::filesystem::path& path) {
  // Tells apart names made by threads of one process; the process id tells processes apart.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0;; ++attempt) {
    std::filesystem::path candidate = path;
    candidate += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    UniqueFd fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd) return std::pair{std::move(fd), candidate};
    // A leftover file with the same name only costs another attempt with the next number; other
    // errors end the search at once.
    if (errno != EEXIST || attempt >= 100) return std::unexpected(Error::io_from_errno(errno));
  }
}

Result<> fill_and_flush(UniqueFd fd, const std::filesystem::path& replaced, std::string_view text) {
  struct stat old {};
  // The new file takes over the permissions of the one it replaces, before any text is in it. If
  // stat fails, as for a new file or an empty path, the permissions from creation stay.
  if (::stat(replaced.c_str(), &old) == 0 && ::fchmod(fd.get(), old.st_mode & 07777) != 0) {
    return std::unexpected(Error::io_from_errno(errno));
  }
  if (auto written = write_all(fd.get(), text); !written) return written;
  // Flushed before the caller renames it; otherwise a crash could leave the final name on
  // incomplete content.
  if (::fsync(fd.get()) != 0) return std::unexpected(Error::io_from_errno(errno));
  // Closed here, to report the error a deferred write may surface.
  if (::close(fd.release()) != 0) return std::unexpected(Error::io_from_errno(errno));
  return {};
}

}  // namespace

Result<> write_whole_file(const std::filesystem::path& path, std::string_view text) {
  // Links are resolved first, so the rename replaces the file a link points to and not the link.
  // The temporary file then lies beside that target, as a rename cannot cross file systems.
  const std::filesystem::path target = written_file(path);
  auto sibling = create_sibling(target);
  if (!sibling) return std::unexpected(sibling.error());
  auto& [fd, temporary] = *sibling;
  auto filled = fill_and_flush(std::move(fd), target, text);
  if (filled && ::rename(temporary.c_str(), target.c_str()) != 0) filled = std::unexpected(Error::io_from_errno(errno));
  if (!filled) {
    ::unlink(temporary.c_str());
    return filled;
  }
  // The rename reaches the disk with the directory. The new content is in
  // place either way, so a directory that cannot be flushed fails nothing.
  flush_directory(target.parent_path());
  return {};
}

Result<std::filesystem::path> write_temporary_file_beside(const std::filesystem::path& path, std::string_view text) {
  auto sibling = create_sibling(path);
  if (!sibling) return std::unexpected(sibling.error());
  auto& [fd, temporary] = *sibling;
  // The empty path names no file to copy permissions from.
  if (auto filled = fill_and_flush(std::move(fd), std::filesystem::path(), text); !filled) {
    ::unlink(temporary.c_str());
    return std::unexpected(filled.error());
  }
  return temporary;
}

Result<bool> rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  // The kernel checks and renames in one step, so a file created at the destination meanwhile is
  // not overwritten.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  // These two mean the flag or the call is not supported. A hard link is used then, as it also
  // fails when the destination exists; both names exist until the old one is removed.
  if (errno != EINVAL && errno != ENOSYS) return std::unexpected(Error::io_from_errno(errno));
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    return std::unexpected(Error::io_from_errno(errno));
  }
  ::unlink(from.c_str());
  return true;
}

void flush_directory(const std::filesystem::path& dir) {
  // A bare file name such as "a.txt" has an empty parent path, which stands for the current
  // directory.
  UniqueFd directory(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory) (void)::fsync(directory.get());
}

}  // namespace quillora
