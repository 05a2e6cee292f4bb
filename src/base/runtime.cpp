/*
 * Worker threads take tasks from one queue guarded by mutex_, and destruction lets them empty it
 * before joining them.
 */
#include "base/runtime.hpp"

namespace quillora {

std::size_t Runtime::default_worker_count() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

Runtime::Runtime(std::size_t workers) {
  threads_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

Runtime::~Runtime() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, or a worker about to sleep could miss the notification.
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& t : threads_) t.join();
}

void Runtime::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void Runtime::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs unlocked, so a task may post another. An exception escaping it would end the process;
    // spawn's packaged_task stores it in the future instead.
    task();
  }
}

}  // namespace quillora
