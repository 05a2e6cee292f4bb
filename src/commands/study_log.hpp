// The study-log commands: insert_study_log, fetch_rows_by_query,
// fetch_study_logs and fetch_recent_study_log_summaries. Each holds the pool's
// lock for its whole database work, which runs on the database's workers while
// the command waits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/dispatcher.hpp"
#include "domain/settings/config.hpp"
#include "domain/study_log/insert_study_log.hpp"
#include "domain/study_log/pool.hpp"

namespace quillora {

struct InsertStudyLogRequest {
  std::string file_path;  // absolute path of the library file
  std::string sentence_id;
  std::int64_t hint_count = 0;
  std::int64_t audio_count = 0;
  std::int64_t duration_ms = 0;
  std::int64_t created_at = 0;
  // Optional: absent means no mistakes and the speed 1.0.
  std::vector<db::StudyMistake> mistakes = {};
  double playback_rate = 1.0;
  bool phrase_pauses = false;  // optional: whether pauses between phrases were on
  static std::expected<InsertStudyLogRequest, std::string> from_json(const Json& value);
};

struct FetchStudyLogsRequest {
  std::int32_t days = 0;  // a row count, despite its name
  static std::expected<FetchStudyLogsRequest, std::string> from_json(const Json& value);
};

struct FetchRecentStudyLogSummariesRequest {
  std::int32_t days = 0;
  static std::expected<FetchRecentStudyLogSummariesRequest, std::string> from_json(const Json& value);
};

struct FetchRowsByQueryRequest {
  std::string sql;
  static std::expected<FetchRowsByQueryRequest, std::string> from_json(const Json& value);
};

// The path relative to the library root: what follows root + "/" when the path
// is longer than the root and starts with that prefix byte for byte; nothing otherwise.
std::optional<std::string> to_relative_path(std::string_view path, std::string_view root);

CommandResult<> insert_study_log(CommandEnvPool& pool, CommandEnvConfig& config, const InsertStudyLogRequest& req);
CommandResult<> fetch_rows_by_query(CommandEnvPool& pool, const FetchRowsByQueryRequest& req);
CommandResult<> fetch_study_logs(CommandEnvPool& pool, const FetchStudyLogsRequest& req);
CommandResult<> fetch_recent_study_log_summaries(CommandEnvPool& pool, const FetchRecentStudyLogSummariesRequest& req);

// The same commands with the database work run on the given runtime.
namespace study_log {
CommandResult<> insert(Runtime& runtime, CommandEnvPool& pool, CommandEnvConfig& config,
                       const InsertStudyLogRequest& req);
CommandResult<> fetch_rows(Runtime& runtime, CommandEnvPool& pool, const FetchRowsByQueryRequest& req);
CommandResult<> fetch_logs(Runtime& runtime, CommandEnvPool& pool, const FetchStudyLogsRequest& req);
CommandResult<> fetch_recent_summaries(Runtime& runtime, CommandEnvPool& pool,
                                       const FetchRecentStudyLogSummariesRequest& req);
}  // namespace study_log

}  // namespace quillora
