// The async runtime: a fixed set of worker threads running tasks in order of
// submission. A synchronous caller waits on the future `spawn` returns.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace quillora {

class Runtime {
 public:
  explicit Runtime(std::size_t workers = default_worker_count());
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static std::size_t default_worker_count();

  template <typename Fn>
  auto spawn(Fn fn) -> std::future<std::invoke_result_t<Fn>> {
    using R = std::invoke_result_t<Fn>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
    auto future = task->get_future();
    post([task] { (*task)(); });
    return future;
  }

  // Runs fn on a worker and waits for its result.
  template <typename Fn>
  auto block_on(Fn fn) -> std::invoke_result_t<Fn> {
    return spawn(std::move(fn)).get();
  }

  void post(std::function<void()> task);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace quillora
