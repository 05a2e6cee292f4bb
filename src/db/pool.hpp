// The study-log database's connection pool.
#pragma once

#include <memory>
#include <string>

#include "guarded.hpp"
#include "preclude.hpp"
#include "runtime.hpp"

namespace quillora {

class Pool {
 public:
  virtual ~Pool() = default;
};

// Opens (creating when missing) the database at a "sqlite://" URL and applies the migrations.
Result<std::shared_ptr<Pool>> start_database(Runtime& runtime, const std::string& url);

struct CommandEnvPool {
  explicit CommandEnvPool(std::shared_ptr<Pool> p) : pool(std::move(p)) {}
  Guarded<std::shared_ptr<Pool>> pool;
};

}  // namespace quillora
