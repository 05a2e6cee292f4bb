// Limits the size of files this process writes, for tests of writes that
// fail half-way as on a full disk.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace quillora::testing {

// Files may grow to `bytes` only while it lives; a write past that fails as
// on a full disk (EFBIG instead of the signal, which is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int);
};

}  // namespace quillora::testing
