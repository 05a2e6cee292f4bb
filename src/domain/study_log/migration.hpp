// The embedded migrations and the runner that applies them, keeping its
// bookkeeping in the table `schema_migrations`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "domain/study_log/embedded_migrations.hpp"
#include "domain/study_log/sqlite.hpp"

namespace quillora::db {

struct Migration {
  std::int64_t version;
  std::string description;
  bool up;  // false: a down script, never run here
  std::string sql;
  Checksum checksum;
};

using Migrator = std::vector<Migration>;

// MIGRATOR: the program's migrations, built from the scripts embedded at build time.
const Migrator& migrator();

// Creates the bookkeeping table when missing, refuses a partly applied
// migration, an applied version the list does not know and a changed script,
// then applies each missing up script in its own transaction. Every failure
// is a `DatabaseMigration` error.
Result<> apply_migrations(Connection& connection, const Migrator& migrations);

}  // namespace quillora::db
