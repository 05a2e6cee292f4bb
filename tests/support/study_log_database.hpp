// A migrated study-log database in a temporary directory, with a runtime and
// the shared values the study-log commands take.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/runtime.hpp"
#include "commands/study_log.hpp"
#include "domain/settings/config.hpp"
#include "domain/study_log/pool.hpp"
#include "support/temp_dir.hpp"

namespace quillora::testing_support {

class StudyLogDatabase {
 public:
  explicit StudyLogDatabase(const std::string& library_root = "/data/lib")
      : config_(std::make_unique<ConfigImpl>(library_root, std::nullopt)) {
    ::testing::internal::CaptureStderr();
    auto pool = start_database(runtime_, "sqlite://" + (dir_ / "database.db").string());
    ::testing::internal::GetCapturedStderr();
    if (!pool) throw std::runtime_error(pool.error().debug());
    pool_ = std::make_unique<CommandEnvPool>(*pool);
  }

  // fetch_rows_by_query's result, or the CommandError's message as a JSON string.
  Json rows(const std::string& sql) {
    auto result = study_log::fetch_rows(runtime_, *pool_, FetchRowsByQueryRequest{sql});
    return result ? *result : Json(result.error().message());
  }

  CommandResult<> insert(const InsertStudyLogRequest& req) { return study_log::insert(runtime_, *pool_, config_, req); }

  // Writes one row as it stands, bypassing the root check.
  void add(const std::string& file_path, const std::string& sentence_id, std::int64_t hint_count,
           std::int64_t audio_count, std::int64_t duration_ms, std::int64_t created_at) {
    auto done = insert(InsertStudyLogRequest{library_root() + "/" + file_path, sentence_id, hint_count, audio_count,
                                             duration_ms, created_at});
    if (!done) throw std::runtime_error(done.error().message());
  }

  std::string library_root() {
    auto lock = config_.config.lock();
    return (*lock)->library_root_path();
  }
  std::string path() const { return (dir_ / "database.db").string(); }
  Runtime& runtime() { return runtime_; }
  CommandEnvPool& pool() { return *pool_; }
  CommandEnvConfig& config() { return config_; }

 private:
  testing::TempDir dir_;
  Runtime runtime_{2};
  std::unique_ptr<CommandEnvPool> pool_;
  CommandEnvConfig config_;
};

}  // namespace quillora::testing_support
