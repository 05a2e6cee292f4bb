#include "domain/study_log/pool.hpp"

#include <algorithm>

namespace quillora {

using Clock = std::chrono::steady_clock;

PooledConnection::~PooledConnection() {
  if (pool_ && connection_) pool_->give_back(std::move(*connection_), created_);
}

Result<std::shared_ptr<Pool>> Pool::open(std::string path, PoolOptions options) {
  auto pool = std::make_shared<Pool>(Token{}, std::move(path), options);
  auto first = pool->connect();
  if (!first) return std::unexpected(first.error());
  {
    std::lock_guard lock(pool->mutex_);
    auto now = Clock::now();
    pool->idle_.push_back(Idle{std::move(*first), now, now});
    pool->open_ = 1;
  }
  pool->reaper_ = std::thread([raw = pool.get()] { raw->reap(); });
  return pool;
}

Pool::~Pool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (reaper_.joinable()) reaper_.join();
}

std::size_t Pool::open_connections() const {
  std::lock_guard lock(mutex_);
  return open_;
}

std::size_t Pool::idle_connections() const {
  std::lock_guard lock(mutex_);
  return idle_.size();
}

// A new connection: foreign keys on, a 5-second busy time-out, and the file's
// header read once so that a file that is not a database fails here.
Result<db::Connection> Pool::connect() const {
  auto connection = db::Connection::open(path_, db::Connection::Mode::ReadWrite);
  if (!connection) return connection;
  if (int rc = sqlite3_busy_timeout(connection->get(), 5000); rc != SQLITE_OK) {
    return std::unexpected(db::sqlite_error(connection->get(), rc));
  }
  if (auto set = connection->execute("PRAGMA foreign_keys = ON; PRAGMA schema_version;"); !set) {
    return std::unexpected(set.error());
  }
  return connection;
}

bool Pool::expired(const Idle& idle, Clock::time_point now) const {
  return now - idle.idle_since >= options_.idle_timeout || now - idle.created >= options_.max_lifetime;
}

Result<PooledConnection> Pool::acquire() {
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  waiters_.push_back(ticket);
  const auto deadline = Clock::now() + options_.acquire_timeout;
  auto leave_queue = [&] {
    waiters_.erase(std::find(waiters_.begin(), waiters_.end(), ticket));
    changed_.notify_all();
  };

  for (;;) {
    if (waiters_.front() == ticket) {
      // The most recently returned connection first; expired or dead ones are closed.
      while (!idle_.empty()) {
        Idle candidate = std::move(idle_.back());
        idle_.pop_back();
        auto now = Clock::now();
        bool usable = !expired(candidate, now);
        if (usable && options_.test_before_acquire) usable = candidate.connection.execute("SELECT 1").has_value();
        if (!usable) {
          --open_;
          continue;  // the connection closes here
        }
        leave_queue();
        return PooledConnection(shared_from_this(), std::move(candidate.connection), candidate.created);
      }
      if (open_ < options_.max_connections) {
        ++open_;
        leave_queue();
        lock.unlock();
        auto connection = connect();
        if (!connection) {
          lock.lock();
          --open_;
          changed_.notify_all();
          return std::unexpected(connection.error());
        }
        return PooledConnection(shared_from_this(), std::move(*connection), Clock::now());
      }
    }
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && Clock::now() >= deadline) {
      leave_queue();
      return std::unexpected(Error::database("PoolTimedOut"));
    }
  }
}

void Pool::give_back(db::Connection connection, Clock::time_point created) {
  // A connection left inside a transaction (a BEGIN without COMMIT) would keep
  // later writes uncommitted: end it, and drop the connection if that fails.
  bool usable = connection.autocommit() || (connection.execute("ROLLBACK").has_value() && connection.autocommit());
  auto now = Clock::now();
  std::lock_guard lock(mutex_);
  if (usable && now - created < options_.max_lifetime) {
    idle_.push_back(Idle{std::move(connection), created, now});
  } else {
    --open_;
  }
  changed_.notify_all();
}

// Closes idle connections whose idle time or lifetime ran out, waking at the next expiry.
void Pool::reap() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    auto now = Clock::now();
    std::deque<Idle> kept;
    auto next = now + options_.idle_timeout;
    for (auto& idle : idle_) {
      if (expired(idle, now) && open_ > options_.min_connections) {
        --open_;
        continue;
      }
      next = std::min({next, idle.idle_since + options_.idle_timeout, idle.created + options_.max_lifetime});
      kept.push_back(std::move(idle));
    }
    bool closed = kept.size() != idle_.size();
    idle_ = std::move(kept);
    if (closed) changed_.notify_all();
    // Woken early by every return or hand-out, so a new expiry is never missed.
    changed_.wait_until(lock, next);
  }
}

}  // namespace quillora
