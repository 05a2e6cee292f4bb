// Whole-database copies with SQLite's online backup API: a consistent
// snapshot of a live database (other connections may go on writing), and the
// reverse, replacing a live database's content with a copy's.
#pragma once

#include <cstdint>
#include <filesystem>

#include "base/error.hpp"
#include "domain/study_log/sqlite.hpp"

namespace quillora::db {

// Copies the database open on `source` into the file `target`. The copy is
// made in a new file beside the target, switched to a rollback journal (one
// self-contained file) and renamed over the target once complete: a failure
// (full disk, unwritable folder) leaves the target as it was and no new file.
Result<> copy_database(Connection& source, const std::filesystem::path& target);

// The same from a database file, opened read-only.
Result<> copy_database_file(const std::filesystem::path& source, const std::filesystem::path& target);

// Replaces everything in the database open on `target` by the content of the
// database file `source`, in one write transaction: on failure nothing
// changed. Other connections to the target see the new content at their next
// statement. The two page sizes must match when the target uses a write-ahead log.
Result<> replace_database(Connection& target, const std::filesystem::path& source);

// Removes a database file and the journal files SQLite may have left beside it.
void remove_database_file(const std::filesystem::path& path);

// A database file in the system's temporary folder, removed with its journals
// when the owner goes.
class TemporaryDatabase {
 public:
  static Result<TemporaryDatabase> create(std::string_view purpose);
  TemporaryDatabase(TemporaryDatabase&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TemporaryDatabase& operator=(TemporaryDatabase&&) = delete;
  TemporaryDatabase(const TemporaryDatabase&) = delete;
  ~TemporaryDatabase();
  const std::filesystem::path& path() const { return path_; }

 private:
  explicit TemporaryDatabase(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace quillora::db
