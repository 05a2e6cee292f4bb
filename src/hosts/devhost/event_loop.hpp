// The devhost's stand-in for the window's event loop: one thread that runs
// posted tasks one at a time, in the order they were posted.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace quillora::devhost {

class EventLoop {
 public:
  void post(std::function<void()> task);
  // Runs tasks on the calling thread until the process ends.
  [[noreturn]] void run();

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace quillora::devhost
