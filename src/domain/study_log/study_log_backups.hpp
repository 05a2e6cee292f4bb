// The study log's automatic backups: copies made with SQLite's online backup
// API into one folder, "study-log-YYYY-MM-DD.db" for the day's copy and
// "study-log-YYYY-MM-DD-HHMMSS.db" for the copy made before a restore; the
// newest ones are kept, older ones removed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/error.hpp"
#include "domain/study_log/pool.hpp"

namespace quillora {

struct BackupInfo {
  std::filesystem::path path;
  std::int64_t created_at = 0;  // the file's modification time, ms since the epoch
  std::int64_t record_count = 0;
  std::uint64_t size_bytes = 0;
};

// Local calendar date of a time, "YYYY-MM-DD".
std::string local_date(std::chrono::system_clock::time_point time);

class StudyLogBackups {
 public:
  static constexpr std::size_t kKept = 14;

  explicit StudyLogBackups(std::filesystem::path folder, std::size_t kept = kKept);
  ~StudyLogBackups();
  StudyLogBackups(const StudyLogBackups&) = delete;
  StudyLogBackups& operator=(const StudyLogBackups&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

  // Whether the name is one of the backups' ("study-log-....db").
  static bool is_backup_name(const std::string& name);

  // The day's copy, unless the folder already holds one for that day; true
  // when a copy was made. Otherwise remembers the newest copy's records, so
  // that back_up_if_changed knows what it holds.
  Result<bool> back_up_daily(Pool& pool, std::chrono::system_clock::time_point now);
  // The day's copy (made anew) when records were added or removed since the
  // last copy this object made or looked at; true when a copy was made.
  Result<bool> back_up_if_changed(Pool& pool, std::chrono::system_clock::time_point now);
  // A copy of the current log made before a restore, under a name of its own; its path.
  Result<std::filesystem::path> back_up_before_restore(Pool& pool, std::chrono::system_clock::time_point now);

  // The backups, newest first.
  Result<std::vector<BackupInfo>> list() const;

  // Runs back_up_daily on a thread of its own after `delay`; a failure is
  // reported (see report_failure). Called once.
  void start_daily_backup(std::shared_ptr<CommandEnvPool> pool, std::chrono::milliseconds delay);
  // Ends a daily backup still waiting for its delay without running it, or
  // waits for one that is running; true when it did not run.
  bool cancel_daily_backup();

  // One line on standard error, and the message kept for the diagnosis.
  void report_failure(const Error& error);
  std::optional<std::string> last_failure() const;

 private:
  Result<> write_copy(Pool& pool, const std::filesystem::path& target);
  // The signature of the newest copy, or nothing when there is none.
  Result<std::optional<std::string>> newest_copy_signature() const;
  void remove_old_copies();

  const std::filesystem::path folder_;
  const std::size_t kept_;

  mutable std::mutex mutex_;  // one copy, listing or removal at a time
  std::optional<std::string> last_signature_;

  mutable std::mutex state_mutex_;
  std::optional<std::string> last_failure_;
  std::condition_variable wake_;
  bool cancelled_ = false;
  bool ran_ = false;
  std::thread daily_;
};

}  // namespace quillora
