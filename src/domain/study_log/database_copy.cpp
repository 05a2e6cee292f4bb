/*
 * Copies SQLite databases through the library's backup interface. A copy to a path is first
 * written to a sibling file, turned into a single file, and renamed over the target only once
 * complete, so a failed copy leaves the target as it was. Replacing a database that is already
 * open runs the same page copy straight into its connection instead. Temporary databases reserve
 * their file name on creation and remove the file, with its side files, on destruction.
 */
#include "domain/study_log/database_copy.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/handle.hpp"
#include "base/unique_fd.hpp"

namespace quillora::db {

namespace {

void finish_backup(sqlite3_backup* backup) { sqlite3_backup_finish(backup); }
using BackupHandle = handle<sqlite3_backup*, finish_backup>;

// A writer holding the source's lock (possible only without a write-ahead
// log) is waited for a bounded time.
constexpr int kBusyRetries = 50;
// With 50 retries this makes about 5 seconds of sleeping in all, after which the result of the
// 51st attempt stands.
constexpr std::chrono::milliseconds kBusyPause(100);

// Copies every page of `source` into `target` in one step; the copy reads one
// snapshot of the source.
Result<> run_backup(sqlite3* target, sqlite3* source) {
  BackupHandle backup(sqlite3_backup_init(target, "main", source, "main"));
  if (!backup) return std::unexpected(sqlite_error(target, sqlite3_errcode(target)));
  int rc = SQLITE_OK;
  for (int attempt = 0;; ++attempt) {
    // A negative page count copies all that remains; a complete copy answers SQLITE_DONE, not
    // SQLITE_OK, which is why the check below looks for that.
    rc = sqlite3_backup_step(backup.get(), -1);
    if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || attempt >= kBusyRetries) break;
    std::this_thread::sleep_for(kBusyPause);
  }
  // Taken out of the handle so that the backup is finished exactly once, here, where its result
  // can be read.
  int finished = sqlite3_backup_finish(backup.release());
  if (rc != SQLITE_DONE) return std::unexpected(sqlite_error(target, rc == SQLITE_OK ? finished : rc));
  if (finished != SQLITE_OK) return std::unexpected(sqlite_error(target, finished));
  return {};
}

std::filesystem::path sibling_of(const std::filesystem::path& target) {
  // The process id keeps processes apart and the atomic counter keeps threads and repeated calls
  // apart. The name extends the target's own path, so both lie in one folder and the rename does
  // not cross file systems.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path sibling = target;
  sibling += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  return sibling;
}

Result<> write_copy(sqlite3* source, const std::filesystem::path& file) {
  // The connection is local to this function, so it is gone before copy_database renames the file.
  auto copy = Connection::open(file.string(), Connection::Mode::ReadWriteCreate);
  if (!copy) return std::unexpected(copy.error());
  if (auto copied = run_backup(copy->get(), source); !copied) return copied;
  // The copy of a write-ahead-log database is one too; a backup is one file.
  return copy->execute("PRAGMA journal_mode = DELETE");
}

}  // namespace

void remove_database_file(const std::filesystem::path& path) {
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    std::filesystem::path file = path;
    file += suffix;
    // Side files are often absent, so the form that reports through `ec` is used: it does not
    // throw for a file system error, and the loop goes on to the next file.
    std::filesystem::remove(file, ec);
  }
}

Result<> copy_database(Connection& source, const std::filesystem::path& target) {
  const std::filesystem::path sibling = sibling_of(target);
  auto written = write_copy(source.get(), sibling);
  // The rename puts the new file in the target's place in one step, so a reader opening the path
  // finds either the old database or the whole new one.
  if (written && ::rename(sibling.c_str(), target.c_str()) != 0) {
    written = std::unexpected(Error::io_from_errno(errno));
  }
  if (!written) {
    remove_database_file(sibling);
    return written;
  }
  UniqueFd folder(
      ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Syncing the folder makes the rename itself last through a power cut. The copy is already in
  // place by then, so a failure here is not reported.
  if (folder) (void)::fsync(folder.get());
  return {};
}

Result<> copy_database_file(const std::filesystem::path& source, const std::filesystem::path& target) {
  auto opened = Connection::open(source.string(), Connection::Mode::ReadOnly);
  if (!opened) return std::unexpected(opened.error());
  return copy_database(*opened, target);
}

Result<> replace_database(Connection& target, const std::filesystem::path& source) {
  auto opened = Connection::open(source.string(), Connection::Mode::ReadOnly);
  if (!opened) return std::unexpected(opened.error());
  // Writing through the open connection lets its holder go on using it; a file renamed over the
  // path would leave that connection on the old one.
  return run_backup(target.get(), opened->get());
}

Result<TemporaryDatabase> TemporaryDatabase::create(std::string_view purpose) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) folder = "/tmp";
  std::string pattern = (folder / ("quillora-" + std::string(purpose) + "-XXXXXX")).string();
  // mkstemp fills in the six X's within `pattern` and creates the file, so the name is taken from
  // here on. SQLite accepts the empty file as a new database.
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return std::unexpected(Error::io_from_errno(errno));
  ::close(fd);
  return TemporaryDatabase(pattern);
}

TemporaryDatabase::~TemporaryDatabase() {
  if (!path_.empty()) remove_database_file(path_);
}

}  // namespace quillora::db
