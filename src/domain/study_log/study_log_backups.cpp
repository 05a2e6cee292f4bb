/*
 * Copies the study-log database into dated files in one folder, lists them and removes the oldest
 * beyond a limit. The daily, on-change and before-restore calls take mutex_, choose a file name
 * and go through write_copy, which makes the copy, remembers the log's signature and prunes.
 * back_up_if_changed compares that signature with the live log's to decide whether a new copy is
 * due. A second lock, state_mutex_, covers the delayed thread's flags and the last failure
 * message, so last_failure can answer while a copy is running.
 */
#include "domain/study_log/study_log_backups.hpp"

#include <algorithm>
#include <ctime>

#include "base/standard_error.hpp"
#include "domain/study_log/database_copy.hpp"
#include "domain/study_log/incoming_study_log.hpp"

namespace quillora {

namespace {

constexpr std::string_view kPrefix = "study-log-";
constexpr std::string_view kSuffix = ".db";

std::tm local_tm(std::chrono::system_clock::time_point time) {
  std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  // localtime_r fills the caller's struct; plain localtime shares one buffer between threads.
  localtime_r(&t, &local);
  return local;
}

std::string formatted(std::chrono::system_clock::time_point time, const char* format) {
  std::tm local = local_tm(time);
  // The longest format used here gives 17 characters and the closing NUL. A format that outgrows
  // the buffer would leave its contents unspecified.
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

std::int64_t modified_ms(const std::filesystem::path& path) {
  std::error_code ec;
  auto written = std::filesystem::last_write_time(path, ec);
  // A file whose time cannot be read counts as time 0 and so sorts behind the copies with a later
  // time.
  if (ec) return 0;
  // The file clock may have its own epoch; to_sys moves the time to the Unix one before the
  // milliseconds are taken.
  auto system = std::chrono::file_clock::to_sys(written);
  return std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
}

Result<std::string> signature_of_file(const std::filesystem::path& path) {
  auto connection = db::Connection::open(path.string(), db::Connection::Mode::ReadOnly);
  if (!connection) return std::unexpected(connection.error());
  return db::study_log_signature(*connection);
}

}  // namespace

std::string local_date(std::chrono::system_clock::time_point time) { return formatted(time, "%Y-%m-%d"); }

StudyLogBackups::StudyLogBackups(std::filesystem::path folder, std::size_t kept)
    : folder_(std::move(folder)), kept_(kept) {}

StudyLogBackups::~StudyLogBackups() {
  // The daily thread works on this object through `this`, so it has to end before the members are
  // destroyed.
  cancel_daily_backup();
  if (daily_.joinable()) daily_.join();
}

bool StudyLogBackups::is_backup_name(const std::string& name) {
  // Prefix and suffix take 13 characters, and at least one more must stand between them. SQLite's
  // side files, such as those ending in "-wal", fail on the suffix.
  return name.size() > kPrefix.size() + kSuffix.size() && name.starts_with(kPrefix) && name.ends_with(kSuffix);
}

// Called with mutex_ held, which guards last_signature_ and the folder's contents. It borrows a
// connection of its own, so the caller should not be holding one.
Result<> StudyLogBackups::write_copy(Pool& pool, const std::filesystem::path& target) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) return std::unexpected(Error::io_from_errno(ec.value()));
  auto connection = pool.acquire();
  if (!connection) return std::unexpected(connection.error());
  // The signature is read first: a record added while the copy is made is in
  // the copy or not, and either way a later check sees a change and copies again.
  auto signature = db::study_log_signature(**connection);
  if (!signature) return std::unexpected(signature.error());
  if (auto copied = db::copy_database(**connection, target); !copied) return copied;
  // Stored only once the copy has succeeded: after a failure the old signature stays and the next
  // check tries again. Pruning waits for the same reason, so a failed copy prunes nothing.
  last_signature_ = std::move(*signature);
  remove_old_copies();
  return {};
}

Result<std::optional<std::string>> StudyLogBackups::newest_copy_signature() const {
  std::error_code ec;
  if (!std::filesystem::exists(folder_, ec)) return std::optional<std::string>();
  std::optional<std::filesystem::path> newest;
  std::int64_t newest_time = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    if (!is_backup_name(entry.path().filename().string())) continue;
    std::int64_t time = modified_ms(entry.path());
    // The first backup found is taken whatever its time, even 0; after that only a strictly later
    // one replaces it.
    if (!newest || time > newest_time) {
      newest = entry.path();
      newest_time = time;
    }
  }
  if (ec) return std::unexpected(Error::io_from_errno(ec.value()));
  if (!newest) return std::optional<std::string>();
  auto signature = signature_of_file(*newest);
  if (!signature) return std::optional<std::string>();  // an unreadable copy holds nothing
  return std::optional<std::string>(std::move(*signature));
}

Result<bool> StudyLogBackups::back_up_daily(Pool& pool, std::chrono::system_clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto target = folder_ / (std::string(kPrefix) + local_date(now) + std::string(kSuffix));
  std::error_code ec;
  // The file on disk decides, not a flag in memory, so a restart on the same day makes no second
  // copy.
  if (std::filesystem::exists(target, ec)) {
    if (!last_signature_) {
      auto newest = newest_copy_signature();
      // A failed read is passed over, since the day's copy exists anyway; last_signature_ stays
      // empty and back_up_if_changed reads it again.
      if (newest) last_signature_ = *newest;
    }
    return false;
  }
  if (auto written = write_copy(pool, target); !written) return std::unexpected(written.error());
  return true;
}

Result<bool> StudyLogBackups::back_up_if_changed(Pool& pool, std::chrono::system_clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (!last_signature_) {
    auto newest = newest_copy_signature();
    if (!newest) return std::unexpected(newest.error());
    last_signature_ = *newest;
  }
  {
    // This block returns the connection before write_copy asks for one. Holding both could use up
    // a small pool and end in the acquire time-out.
    auto connection = pool.acquire();
    if (!connection) return std::unexpected(connection.error());
    auto current = db::study_log_signature(**connection);
    if (!current) return std::unexpected(current.error());
    // Without a known signature, as when the folder holds no readable newest copy, the log counts
    // as changed and is copied.
    if (last_signature_ && *last_signature_ == *current) return false;
  }
  // The same name as the daily copy, so several changes in one day share one file and take up one
  // of the kept places.
  const auto target = folder_ / (std::string(kPrefix) + local_date(now) + std::string(kSuffix));
  if (auto written = write_copy(pool, target); !written) return std::unexpected(written.error());
  return true;
}

Result<std::filesystem::path> StudyLogBackups::back_up_before_restore(Pool& pool,
                                                                      std::chrono::system_clock::time_point now) {
  std::lock_guard lock(mutex_);
  std::string stamp = formatted(now, "%Y-%m-%d-%H%M%S");
  auto target = folder_ / (std::string(kPrefix) + stamp + std::string(kSuffix));
  std::error_code ec;
  // A second copy within the same second gets "-2" behind the time, a third "-3", so an earlier
  // one is not overwritten.
  for (int n = 2; std::filesystem::exists(target, ec); ++n) {
    target = folder_ / (std::string(kPrefix) + stamp + "-" + std::to_string(n) + std::string(kSuffix));
  }
  if (auto written = write_copy(pool, target); !written) return std::unexpected(written.error());
  return target;
}

Result<std::vector<BackupInfo>> StudyLogBackups::list() const {
  std::lock_guard lock(mutex_);
  std::vector<BackupInfo> out;
  std::error_code ec;
  if (!std::filesystem::exists(folder_, ec)) return out;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    if (!entry.is_regular_file(ec) || !is_backup_name(entry.path().filename().string())) continue;
    BackupInfo info;
    info.path = entry.path();
    info.created_at = modified_ms(entry.path());
    info.size_bytes = entry.file_size(ec);
    // A copy that cannot be opened or counted is still listed, with a record count of 0.
    if (auto connection = db::Connection::open(entry.path().string(), db::Connection::Mode::ReadOnly)) {
      if (auto count = db::count_study_records(*connection)) info.record_count = *count;
    }
    out.push_back(std::move(info));
  }
  if (ec) return std::unexpected(Error::io_from_errno(ec.value()));
  std::sort(out.begin(), out.end(), [](const BackupInfo& a, const BackupInfo& b) {
    if (a.created_at != b.created_at) return a.created_at > b.created_at;
    // Equal times fall back to the name, so the order does not depend on how the folder is read.
    return a.path.filename() > b.path.filename();
  });
  return out;
}

// Sorts the way list does, so the copies removed are the ones it would show last. Copies made
// before a restore count towards the limit too.
void StudyLogBackups::remove_old_copies() {
  std::vector<std::pair<std::int64_t, std::filesystem::path>> copies;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    if (is_backup_name(entry.path().filename().string())) copies.emplace_back(modified_ms(entry.path()), entry.path());
  }
  if (copies.size() <= kept_) return;
  std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return a.second.filename() > b.second.filename();
  });
  // With kept_ at 14 and 16 copies, indexes 14 and 15 go: the two oldest. The paths were collected
  // beforehand, so nothing is deleted while the folder is being read.
  for (std::size_t i = kept_; i < copies.size(); ++i) db::remove_database_file(copies[i].second);
}

void StudyLogBackups::start_daily_backup(std::shared_ptr<CommandEnvPool> pool, std::chrono::milliseconds delay) {
  daily_ = std::thread([this, pool = std::move(pool), delay] {
    {
      std::unique_lock lock(state_mutex_);
      // The predicate makes a stray wake-up go on waiting and also catches a cancel that came
      // before the wait began.
      if (wake_.wait_for(lock, delay, [this] { return cancelled_; })) return;
      // Set under the same lock as the check of cancelled_, so cancel_daily_backup sees either a
      // backup that will not start or one that has.
      ran_ = true;
    }
    // Copies the pool pointer out; the backup then works on `source` and borrows a connection like
    // any other caller.
    std::shared_ptr<Pool> source = *pool->pool.lock();
    auto done = back_up_daily(*source, std::chrono::system_clock::now());
    if (!done) report_failure(done.error());
  });
}

bool StudyLogBackups::cancel_daily_backup() {
  bool ran = false;
  {
    std::lock_guard lock(state_mutex_);
    cancelled_ = true;
    ran = ran_;
  }
  wake_.notify_all();
  // A thread cannot join itself, hence the id check. After the first join the thread is no longer
  // joinable, so a repeated call, as from the destructor, passes straight through.
  if (daily_.joinable() && daily_.get_id() != std::this_thread::get_id()) daily_.join();
  // Also true when no daily backup was started.
  return !ran;
}

void StudyLogBackups::report_failure(const Error& error) {
  std::string message = "failed to back up the study log into " + debug_quote(folder_.string()) + ": " + error.debug();
  write_to_stderr(message + "\n");
  // Taken only to store the message, after the write to standard error. A later failure replaces
  // an earlier one.
  std::lock_guard lock(state_mutex_);
  last_failure_ = std::move(message);
}

std::optional<std::string> StudyLogBackups::last_failure() const {
  std::lock_guard lock(state_mutex_);
  return last_failure_;
}

}  // namespace quillora
