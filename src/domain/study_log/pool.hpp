// The study-log database's connection pool: at most a few connections to one
// file, opened on demand, handed out to callers in the order they asked.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/error.hpp"
#include "base/guarded.hpp"
#include "base/runtime.hpp"
#include "domain/study_log/sqlite.hpp"

namespace quillora {

struct PoolOptions {
  std::size_t max_connections = 5;
  std::size_t min_connections = 0;  // none is kept open when idle ones expire
  std::chrono::steady_clock::duration acquire_timeout = std::chrono::seconds(30);
  std::chrono::steady_clock::duration idle_timeout = std::chrono::minutes(10);
  std::chrono::steady_clock::duration max_lifetime = std::chrono::minutes(30);
  bool test_before_acquire = true;  // ping an idle connection before handing it out
};

class Pool;

// A connection borrowed from the pool; going out of scope gives it back.
class PooledConnection {
 public:
  PooledConnection(PooledConnection&&) noexcept = default;
  PooledConnection& operator=(PooledConnection&&) = delete;
  ~PooledConnection();

  db::Connection& operator*() { return *connection_; }
  db::Connection* operator->() { return &*connection_; }

 private:
  friend class Pool;
  PooledConnection(std::shared_ptr<Pool> pool, db::Connection connection, std::chrono::steady_clock::time_point created)
      : pool_(std::move(pool)), connection_(std::move(connection)), created_(created) {}

  std::shared_ptr<Pool> pool_;
  std::optional<db::Connection> connection_;
  std::chrono::steady_clock::time_point created_;
};

class Pool : public std::enable_shared_from_this<Pool> {
  struct Token {};

 public:
  // Constructed by open() only (the token is private).
  Pool(Token, std::string path, PoolOptions options) : path_(std::move(path)), options_(options) {}
  // Opens the first connection at once, so a file that cannot be opened fails here.
  static Result<std::shared_ptr<Pool>> open(std::string path, PoolOptions options = {});
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // A connection, waiting up to the acquire time-out for one to be free
  // (`Database(PoolTimedOut)` after that).
  Result<PooledConnection> acquire();

  const std::string& path() const { return path_; }
  std::size_t open_connections() const;
  std::size_t idle_connections() const;

 private:
  friend class PooledConnection;
  struct Idle {
    db::Connection connection;
    std::chrono::steady_clock::time_point created;
    std::chrono::steady_clock::time_point idle_since;
  };
  Result<db::Connection> connect() const;
  bool expired(const Idle& idle, std::chrono::steady_clock::time_point now) const;
  void give_back(db::Connection connection, std::chrono::steady_clock::time_point created);
  void reap();

  const std::string path_;
  const PoolOptions options_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Idle> idle_;
  std::size_t open_ = 0;  // idle + lent + being opened
  std::deque<std::uint64_t> waiters_;
  std::uint64_t next_ticket_ = 0;
  bool stopping_ = false;
  std::thread reaper_;
};

// Opens (creating when missing) the database at a "sqlite://" URL and applies
// the migrations; the work runs on the runtime while the caller waits.
Result<std::shared_ptr<Pool>> start_database(Runtime& runtime, const std::string& url);

// The pool behind one lock: every study-log command holds it for its whole
// work, which runs on the database's own workers. Nothing else runs there, so
// a task that waits on an outside program (revealing a folder) can never
// leave a study-log command without a worker.
struct CommandEnvPool {
  static constexpr std::size_t kWorkers = 2;
  explicit CommandEnvPool(std::shared_ptr<Pool> p) : pool(std::move(p)) {}
  Guarded<std::shared_ptr<Pool>> pool;
  Runtime workers{kWorkers};
};

}  // namespace quillora
