/*
 * Reads and writes whole files with plain system calls, turning errno into an Error at the call
 * that failed. FileDescriptor closes the file on each way out, early error returns included.
 */
#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillora {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, reporting the error a deferred write may surface.
  int close_checked() {
    int rc = ::close(fd_);
    // Cleared even when close fails: the number may already belong to a file opened by another
    // thread, and the destructor must not close that one.
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

}  // namespace

Result<std::string> read_whole_file(const std::filesystem::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(Error::io_from_errno(errno));
  std::string out;
  struct stat st {};
  // The size only saves reallocations. A file that reports 0 bytes or grows meanwhile is still
  // read until read returns 0.
  if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(Error::io_from_errno(errno));
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

Result<> write_whole_file(const std::filesystem::path& path, std::string_view text) {
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return std::unexpected(Error::io_from_errno(errno));
  std::size_t written = 0;
  // One write may take only part of the text: if 60 of 100 bytes go out, the next call offers the
  // 40 from offset 60.
  while (written < text.size()) {
    ssize_t n = ::write(fd.get(), text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(Error::io_from_errno(errno));
    }
    written += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only at close, so success is not returned before this
  // check.
  if (fd.close_checked() != 0) return std::unexpected(Error::io_from_errno(errno));
  return {};
}

}  // namespace quillora
