/*
 * Brings a database to the schema of the embedded scripts and records each applied script in
 * schema_migrations. apply_migrations first reads that table and refuses a database marked
 * unfinished or holding a version without an up script here. It then walks the list in order,
 * comparing the checksum of what is applied and passing the rest to apply_one. Each script commits
 * by itself, so a failure keeps the earlier ones, and the next run carries on from there.
 */
#include "domain/study_log/migration.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "domain/study_log/embedded_migrations.hpp"

namespace quillora::db {

namespace {

constexpr std::string_view kCreateBookkeeping = R"(CREATE TABLE IF NOT EXISTS schema_migrations (
    version BIGINT PRIMARY KEY,
    description TEXT NOT NULL,
    installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
    success BOOLEAN NOT NULL,
    checksum BLOB NOT NULL,
    execution_time BIGINT NOT NULL
))";

Error migration_error(const Error& database_error) { return Error::migration(database_error.debug()); }

template <typename T>
Result<T> as_migration(Result<T> result) {
  // Only the error is rewrapped; a success passes through untouched, so the helper fits statements
  // and step results alike.
  if (!result) return std::unexpected(migration_error(result.error()));
  return result;
}

Result<> apply_one(Connection& connection, const Migration& migration) {
  const auto start = std::chrono::steady_clock::now();
  {
    // The script and its bookkeeping row share one transaction, so a script cannot take effect
    // without being recorded, or the reverse.
    auto transaction = Transaction::begin(connection);
    if (!transaction) return std::unexpected(transaction.error());
    if (auto executed = connection.execute(migration.sql); !executed) return executed;
    // The time is not known yet, so -1 holds its place until the update after the commit.
    auto insert = connection.prepare(
        "INSERT INTO schema_migrations (version, description, success, checksum, execution_time) "
        "VALUES (?1, ?2, TRUE, ?3, -1)");
    if (!insert) return std::unexpected(insert.error());
    if (auto b = insert->bind_int64(1, migration.version); !b) return b;
    if (auto b = insert->bind_text(2, migration.description); !b) return b;
    if (auto b = insert->bind_blob(3, migration.checksum); !b) return b;
    if (auto done = insert->run(); !done) return done;
    if (auto committed = transaction->commit(); !committed) return committed;
  }
  // Measured after the block so that the commit is included, in nanoseconds. If the update below
  // fails, the migration is still committed and recorded, and the next run skips it.
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
  auto update = connection.prepare("UPDATE schema_migrations SET execution_time = ?1 WHERE version = ?2");
  if (!update) return std::unexpected(update.error());
  if (auto b = update->bind_int64(1, elapsed.count()); !b) return b;
  if (auto b = update->bind_int64(2, migration.version); !b) return b;
  return update->run();
}

}  // namespace

// Built on the first call and shared afterwards. The embedded order, ascending by version, is kept
// because apply_migrations runs the list as it stands.
const Migrator& migrator() {
  static const Migrator list = [] {
    Migrator out;
    for (const EmbeddedScript& script : embedded_migration_scripts()) {
      out.push_back(Migration{script.version, std::string(script.description), script.up, std::string(script.sql),
                              script.checksum});
    }
    return out;
  }();
  return list;
}

Result<> apply_migrations(Connection& connection, const Migrator& migrations) {
  if (auto created = connection.execute(kCreateBookkeeping); !created)
    return std::unexpected(migration_error(created.error()));

  {
    // One row marked as failed is enough to stop; the lowest such version is named, for example
    // `Dirty(3)`.
    auto dirty = as_migration(
        connection.prepare("SELECT version FROM schema_migrations WHERE success = false ORDER BY version LIMIT 1"));
    if (!dirty) return std::unexpected(dirty.error());
    auto row = as_migration(dirty->step());
    if (!row) return std::unexpected(row.error());
    if (*row) return std::unexpected(Error::migration("Dirty(" + std::to_string(dirty->column_int64(0)) + ")"));
  }

  std::map<std::int64_t, std::vector<std::uint8_t>> applied;
  {
    auto select = as_migration(connection.prepare("SELECT version, checksum FROM schema_migrations ORDER BY version"));
    if (!select) return std::unexpected(select.error());
    for (;;) {
      auto row = as_migration(select->step());
      if (!row) return std::unexpected(row.error());
      if (!*row) break;
      auto blob = select->column_blob(1);
      applied.emplace(select->column_int64(0), std::vector<std::uint8_t>(blob.begin(), blob.end()));
    }
  }

  // All applied versions are checked before a script runs, so a database from a later build is
  // refused with its study tables unchanged. A down script alone does not make a version known.
  for (const auto& entry : applied) {
    const auto version = entry.first;
    bool known = std::any_of(migrations.begin(), migrations.end(),
                             [&](const Migration& m) { return m.up && m.version == version; });
    if (!known) return std::unexpected(Error::migration("VersionMissing(" + std::to_string(version) + ")"));
  }

  for (const Migration& migration : migrations) {
    if (!migration.up) continue;
    auto found = applied.find(migration.version);
    if (found != applied.end()) {
      // The checksum covers the script's bytes, so editing a script that has already been applied,
      // even in a comment, makes existing databases fail here. Schema changes need a new version
      // instead.
      if (!std::ranges::equal(found->second, migration.checksum)) {
        return std::unexpected(Error::migration("VersionMismatch(" + std::to_string(migration.version) + ")"));
      }
      continue;
    }
    if (auto done = apply_one(connection, migration); !done) {
      return std::unexpected(
          Error::migration("Execute(" + std::to_string(migration.version) + ", " + done.error().debug() + ")"));
    }
  }
  return {};
}

}  // namespace quillora::db
