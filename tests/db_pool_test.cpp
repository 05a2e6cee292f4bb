// The connection pool: its limit, the order of waiters, the time-outs, the
// settings of every connection, and what a returned connection may carry.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "domain/study_log/fetch_rows_by_query.hpp"
#include "domain/study_log/pool.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

// Gives each test a database file of its own, in WAL mode and with an empty table t. It has to
// exist before the pool opens, since opening a missing file is an error.
class PoolTest : public ::testing::Test {
 protected:
  // Uses EXPECT because ASSERT cannot appear in a function that returns a value; a failed open is
  // recorded and gives a null pointer.
  std::shared_ptr<Pool> open(PoolOptions options = {}) {
    auto pool = Pool::open(path_, options);
    EXPECT_TRUE(pool.has_value()) << pool.error().debug();
    return pool ? *pool : nullptr;
  }

  testing::TempDir dir_;
  // The initializer reads dir_, so dir_ must stay declared above it. The connection that creates
  // the table closes when the lambda returns.
  std::string path_ = [this] {
    std::string p = (dir_ / "pool.db").string();
    auto created = db::Connection::open(p, db::Connection::Mode::ReadWriteCreate);
    (void)created->execute("pragma journal_mode = wal; create table t (x)");
    return p;
  }();
};

TEST_F(PoolTest, OpeningKeepsOneIdleConnectionAndFailsOnAMissingFile) {
  auto pool = open();
  EXPECT_EQ(pool->open_connections(), 1u);
  EXPECT_EQ(pool->idle_connections(), 1u);
  auto missing = Pool::open((dir_ / "missing.db").string());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind(), Error::Kind::Database);
}

TEST_F(PoolTest, EveryConnectionHasForeignKeysAndABusyTimeout) {
  auto pool = open();
  // Keeping every connection borrowed forces the pool to supply a different one each time;
  // otherwise the same one could be checked five times.
  std::vector<PooledConnection> held;
  for (int i = 0; i < 5; ++i) {
    auto c = pool->acquire();
    ASSERT_TRUE(c.has_value());
    auto rows = db::fetch_rows(**c, "pragma foreign_keys; pragma busy_timeout");
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, Json::parse(R"([{"foreign_keys":1},{"timeout":5000}])"));
    held.push_back(std::move(*c));
  }
}

TEST_F(PoolTest, LendsAtMostFiveAndTimesOutTheSixth) {
  PoolOptions options;
  // Only the waiting time is shortened; the limit of five is the default being tested.
  options.acquire_timeout = 200ms;
  auto pool = open(options);
  std::vector<PooledConnection> held;
  for (int i = 0; i < 5; ++i) {
    auto c = pool->acquire();
    ASSERT_TRUE(c.has_value());
    held.push_back(std::move(*c));
  }
  EXPECT_EQ(pool->open_connections(), 5u);
  auto sixth = pool->acquire();
  ASSERT_FALSE(sixth.has_value());
  EXPECT_EQ(sixth.error().debug(), "Database(PoolTimedOut)");

  held.pop_back();  // given back: the next caller gets it without opening another
  auto again = pool->acquire();
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(pool->open_connections(), 5u);
}

TEST_F(PoolTest, ServesWaitersInTheOrderTheyAsked) {
  PoolOptions options;
  // With the only connection held by the test, all four threads have to wait.
  options.max_connections = 1;
  auto pool = open(options);
  auto held = pool->acquire();
  ASSERT_TRUE(held.has_value());

  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&, i] {
      auto c = pool->acquire();
      ASSERT_TRUE(c.has_value());
      // The connection c is declared before the lock, so it is given back only after the number is
      // recorded and the mutex released. The next waiter therefore cannot record its number first.
      std::lock_guard lock(mutex);
      order.push_back(i);
    });
    std::this_thread::sleep_for(30ms);  // let each waiter queue before the next one starts
  }
  { auto release = std::move(*held); }
  for (auto& t : waiters) t.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(PoolTest, ClosesIdleConnectionsAfterTheirIdleTime) {
  PoolOptions options;
  options.idle_timeout = 50ms;
  auto pool = open(options);
  {
    auto a = pool->acquire();
    // Borrowing both at once makes the pool open a second connection.
    auto b = pool->acquire();
    ASSERT_TRUE(a && b);
  }
  EXPECT_EQ(pool->open_connections(), 2u);
  // Polls for up to 200 times 10 ms, about two seconds, instead of relying on one exact delay.
  // Nobody borrows meanwhile, so the pool must close idle connections by itself, down to none.
  for (int i = 0; i < 200 && pool->open_connections() > 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(pool->open_connections(), 0u);
  auto c = pool->acquire();  // opened anew on demand
  ASSERT_TRUE(c.has_value());
}

TEST_F(PoolTest, ReplacesAConnectionPastItsLifetime) {
  PoolOptions options;
  options.max_lifetime = 30ms;
  auto pool = open(options);
  // The connection made on opening is now 60 ms old against a lifetime of 30 ms. A count still at
  // one shows that it was replaced, not joined by another.
  std::this_thread::sleep_for(60ms);
  auto c = pool->acquire();
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(pool->open_connections(), 1u);
  ASSERT_TRUE(db::fetch_rows(**c, "select 1").has_value());
}

TEST_F(PoolTest, AReturnedConnectionNeverKeepsAnOpenTransaction) {
  PoolOptions options;
  options.max_connections = 1;
  auto pool = open(options);
  {
    auto c = pool->acquire();
    // Leaves a transaction open on purpose when the connection goes back.
    ASSERT_TRUE(db::fetch_rows(**c, "begin; insert into t values (1)").has_value());
    EXPECT_FALSE((*c)->autocommit());
  }
  auto c = pool->acquire();
  EXPECT_TRUE((*c)->autocommit());
  ASSERT_TRUE(db::fetch_rows(**c, "insert into t values (2)").has_value());
  // A connection outside the pool sees only committed rows: 2 was committed at once, and 1 was
  // rolled back.
  auto other = db::Connection::open(path_, db::Connection::Mode::ReadWrite);
  auto rows = db::fetch_rows(*other, "select x from t");
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(*rows, Json::parse(R"([{"x":2}])"));
}

}  // namespace
}  // namespace quillora
