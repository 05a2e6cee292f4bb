// Ownership of a C handle: released once, by the given function, when the owner goes.
#pragma once

#include <memory>

namespace quillora {

template <auto Release>
struct HandleRelease {
  template <typename T>
  void operator()(T* p) const {
    if (p) Release(p);
  }
};

// handle<sqlite3, sqlite3_close_v2>: a unique owner of a sqlite3*.
template <typename T, auto Release>
using handle = std::unique_ptr<T, HandleRelease<Release>>;

}  // namespace quillora
