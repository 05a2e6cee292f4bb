// A value reachable only through its mutex. A holder that leaves by an
// exception poisons it, and every later lock ends the process.
#pragma once

#include <exception>
#include <mutex>
#include <utility>

#include "base/fatal.hpp"

namespace quillora {

template <typename T>
class Guarded {
 public:
  class Lock {
   public:
    explicit Lock(Guarded& owner) : owner_(owner), lock_(owner.mutex_), exceptions_(std::uncaught_exceptions()) {
      if (owner_.poisoned_) fatal("called `Result::unwrap()` on an `Err` value: PoisonError { .. }");
    }
    ~Lock() {
      if (std::uncaught_exceptions() > exceptions_) owner_.poisoned_ = true;
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    T& operator*() { return owner_.value_; }
    T* operator->() { return &owner_.value_; }

   private:
    Guarded& owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  template <typename... Args>
  explicit Guarded(Args&&... args) : value_(std::forward<Args>(args)...) {}

  Lock lock() { return Lock(*this); }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  T value_;
};

}  // namespace quillora
