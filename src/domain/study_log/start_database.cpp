// Opening the study-log database at start: create the file in write-ahead-log
// mode when it is missing, open the pool, apply the migrations.
#include <cstdio>
#include <filesystem>

#include "base/standard_error.hpp"
#include "domain/study_log/migration.hpp"
#include "domain/study_log/pool.hpp"

namespace quillora {

namespace {

constexpr std::string_view kScheme = "sqlite://";

void write_line(std::string_view line) { write_to_stderr(std::string(line) + "\n"); }

// WAL mode is stored in the database file, so setting it once here also covers the connections the
// pool opens later.
Result<> create_database(const std::string& path) {
  auto connection = db::Connection::open(path, db::Connection::Mode::ReadWriteCreate);
  if (!connection) return std::unexpected(connection.error());
  auto mode = connection->prepare("PRAGMA journal_mode = WAL");
  if (!mode) return std::unexpected(mode.error());
  auto row = mode->step();
  if (!row) return std::unexpected(row.error());
  if (!*row || mode->column_text(0) != "wal") {
    return std::unexpected(Error::database("the journal mode could not be set to WAL"));
  }
  return {};
}

Result<std::shared_ptr<Pool>> start_database_now(const std::string& url) {
  if (!url.starts_with(kScheme)) return std::unexpected(Error::database("not a sqlite:// URL: " + debug_quote(url)));
  // Only the nine characters of the scheme are cut: a third slash stays and makes the path
  // absolute, without it the path is relative to the working directory.
  const std::string path = url.substr(kScheme.size());
  if (path.empty()) return std::unexpected(Error::database("the URL names no file: " + debug_quote(url)));

  std::error_code ec;
  bool exists = std::filesystem::exists(path, ec);
  if (ec) return std::unexpected(Error::database(Error::io_from_errno(ec.value()).debug()));
  if (!exists) {
    write_line("database didn't exists. creating ...");
    if (auto created = create_database(path); !created) return std::unexpected(created.error());
    write_line("database was created");
  }

  // The pool opens its connections without the create flag, so the file has to exist by now.
  auto pool = Pool::open(path);
  if (!pool) return pool;
  {
    // The block ends the loan: the connection is back in the pool before the pool is handed to the
    // caller.
    auto connection = (*pool)->acquire();
    if (!connection) return std::unexpected(connection.error());
    if (auto migrated = db::apply_migrations(**connection, db::migrator()); !migrated) {
      return std::unexpected(migrated.error());
    }
  }
  return pool;
}

}  // namespace

Result<std::shared_ptr<Pool>> start_database(Runtime& runtime, const std::string& url) {
  // The reference to `url` stays valid because block_on keeps the caller waiting until the work is
  // done.
  return runtime.block_on([&url] { return start_database_now(url); });
}

}  // namespace quillora
