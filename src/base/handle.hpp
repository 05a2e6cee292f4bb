// Unique ownership of a C handle: the release function runs exactly once,
// when the owner goes. Works for pointers (GError*, SNDFILE*...) and for
// integer ids with a chosen invalid value (SDL_AudioDeviceID, 0).
//   using sndfile_handle = handle<SNDFILE*, sf_close>;
#pragma once

#include <utility>

namespace quillora {

template <typename T, auto Release, T Invalid = T{}>
class handle {
 public:
  handle() = default;
  explicit handle(T value) : value_(value) {}
  ~handle() { reset(); }

  handle(const handle&) = delete;
  handle& operator=(const handle&) = delete;
  handle(handle&& other) noexcept : value_(std::exchange(other.value_, Invalid)) {}
  handle& operator=(handle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.value_, Invalid));
    return *this;
  }

  T get() const { return value_; }
  explicit operator bool() const { return value_ != Invalid; }
  // Gives up ownership without releasing.
  T release() { return std::exchange(value_, Invalid); }
  void reset(T value = Invalid) {
    T old = std::exchange(value_, value);
    if (old != Invalid) Release(old);
  }

 private:
  T value_ = Invalid;
};

}  // namespace quillora
