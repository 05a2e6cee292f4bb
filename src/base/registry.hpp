// Shared values keyed by their type: at most one per type, registered once,
// never replaced, alive until the process ends.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace quillora {

class Registry {
 public:
  // Registers the value unless one of that type exists; returns whether it was registered.
  template <typename T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    return values_.emplace(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(value))).second;
  }

  // The registered value of type T, or nullptr.
  template <typename T>
  std::shared_ptr<T> try_get() const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    if (it == values_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace quillora
