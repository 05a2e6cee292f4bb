/*
 * Hands tasks from posting threads to the one thread inside run, through a queue guarded by a
 * mutex.
 */
#include "hosts/devhost/event_loop.hpp"

namespace quillora::devhost {

void EventLoop::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void EventLoop::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return !tasks_.empty(); });
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Called with the mutex released, so a task may itself post another.
    task();
  }
}

}  // namespace quillora::devhost
