// The one owner of a file descriptor: closed once, when the owner goes.
#pragma once

#include <unistd.h>

#include "base/handle.hpp"

namespace quillora {

inline void close_fd(int fd) { ::close(fd); }

using UniqueFd = handle<int, close_fd, -1>;

}  // namespace quillora
