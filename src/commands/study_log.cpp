/*
 * Records practice results in the database and reads them back for the page. Requests are parsed
 * and checked first; the functions in study_log then lock the shared pool, run one database call
 * on the given runtime, wait for it and turn the outcome into JSON or a prefixed error. The
 * commands at the end only pass the pool's own workers as that runtime.
 */
#include "commands/study_log.hpp"

#include "domain/settings/playback_rate.hpp"
#include "domain/study_log/fetch_recent_study_log_summary.hpp"
#include "domain/study_log/fetch_rows_by_query.hpp"
#include "domain/study_log/fetch_study_log.hpp"
#include "domain/study_log/insert_study_log.hpp"

namespace quillora {

namespace {

constexpr const char* kInsertFailed = "failed to insert record: ";
constexpr const char* kFetchFailed = "failed to fetch record: ";

CommandError fetch_failed(const Error& error) { return CommandError::generic(kFetchFailed + error.debug()); }

// Shared by the two requests that carry nothing but a number of days; shape is the type name the
// reader is given, so each request keeps its own.
std::expected<std::int32_t, std::string> days_field(const Json& value, std::string_view shape) {
  RecordReader reader(value, shape);
  auto days = reader.required<std::int32_t>("days");
  if (reader.error()) return std::unexpected(*reader.error());
  return days;
}

// The optional list of mistakes: each entry an object with a position of at
// least 0 and two texts, the typed one not empty. The first bad entry refuses
// the whole request, naming its index.
std::expected<std::vector<db::StudyMistake>, std::string> mistakes_field(const Json& value) {
  std::vector<db::StudyMistake> mistakes;
  // Only an object has members to look up; for other values end() stands in for "not found".
  auto field = value.is_object() ? value.find("mistakes") : value.end();
  // A missing list and an explicit null both mean no mistakes and are not errors.
  if (field == value.end() || field->is_null()) return mistakes;
  if (!field->is_array()) return std::unexpected("invalid `mistakes`: " + invalid_type(*field, "a sequence"));
  for (std::size_t i = 0; i < field->size(); ++i) {
    const Json& entry = (*field)[i];
    // Builds the refusal with the index counted from 0: an empty typed text in the third entry
    // gives "invalid `mistakes` entry 2: `typed` is empty".
    auto refuse = [i](const std::string& why) {
      return std::unexpected("invalid `mistakes` entry " + std::to_string(i) + ": " + why);
    };
    RecordReader reader(entry, "struct StudyMistake");
    db::StudyMistake mistake;
    mistake.position = reader.required<std::int64_t>("position");
    mistake.expected = reader.required<std::string>("expected");
    mistake.typed = reader.required<std::string>("typed");
    // The reader is asked before the two checks below, because after a failed read position and
    // typed need not hold what was sent. An empty expected text is let through; only typed must
    // have content.
    if (reader.error()) return refuse(*reader.error());
    if (mistake.position < 0) return refuse("`position` is below 0");
    if (mistake.typed.empty()) return refuse("`typed` is empty");
    mistakes.push_back(std::move(mistake));
  }
  return mistakes;
}

}  // namespace

std::expected<InsertStudyLogRequest, std::string> InsertStudyLogRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct InsertStudyLogRequest");
  InsertStudyLogRequest req;
  req.file_path = reader.required<std::string>("file_path");
  req.sentence_id = reader.required<std::string>("sentence_id");
  req.hint_count = reader.required<std::int64_t>("hint_count");
  req.audio_count = reader.required<std::int64_t>("audio_count");
  req.duration_ms = reader.required<std::int64_t>("duration_ms");
  req.created_at = reader.required<std::int64_t>("created_at");
  auto rate = optional_playback_rate(reader);
  if (!rate) return std::unexpected(rate.error());
  req.playback_rate = *rate;
  auto phrase_pauses = reader.optional<bool>("phrase_pauses");
  // By this point all the fields read through this reader have been asked for, and an error in
  // them is reported ahead of one in the mistakes.
  if (reader.error()) return std::unexpected(*reader.error());
  req.phrase_pauses = phrase_pauses.value_or(false);
  // Works on the raw value with readers of its own, so its errors do not appear in the reader
  // above.
  auto mistakes = mistakes_field(value);
  if (!mistakes) return std::unexpected(mistakes.error());
  req.mistakes = std::move(*mistakes);
  return req;
}

std::expected<FetchStudyLogsRequest, std::string> FetchStudyLogsRequest::from_json(const Json& value) {
  auto days = days_field(value, "struct FetchStudyLogsRequest");
  if (!days) return std::unexpected(days.error());
  return FetchStudyLogsRequest{*days};
}

std::expected<FetchRecentStudyLogSummariesRequest, std::string> FetchRecentStudyLogSummariesRequest::from_json(
    const Json& value) {
  auto days = days_field(value, "struct FetchRecentStudyLogSummariesRequest");
  if (!days) return std::unexpected(days.error());
  return FetchRecentStudyLogSummariesRequest{*days};
}

std::expected<FetchRowsByQueryRequest, std::string> FetchRowsByQueryRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct FetchRowsByQueryRequest");
  auto sql = reader.required<std::string>("sql");
  if (reader.error()) return std::unexpected(*reader.error());
  return FetchRowsByQueryRequest{std::move(sql)};
}

// Cuts the root off a path, or returns nothing when the path is not below it. The slash belongs to
// the prefix so that a sibling is not taken for a child: with root "/lib", "/lib/en/a.zip" gives
// "en/a.zip" while "/lib2/a.zip" gives nothing. Characters are compared as they stand, without
// resolving ".." or links.
std::optional<std::string> to_relative_path(std::string_view path, std::string_view root) {
  std::string prefix = std::string(root) + "/";
  if (path.size() > root.size() && path.starts_with(prefix)) return std::string(path.substr(prefix.size()));
  return std::nullopt;
}

namespace study_log {

CommandResult<> insert(Runtime& runtime, CommandEnvPool& shared_pool, CommandEnvConfig& shared_config,
                       const InsertStudyLogRequest& req) {
  // The pool is locked before the settings. Other code that needs both at once has to keep this
  // order, or two threads could wait for each other.
  auto pool = shared_pool.pool.lock();
  auto config = shared_config.config.lock();
  // The record stores the path below the root, so it does not depend on where the root lies. A
  // path outside it is refused before the database is touched.
  auto relative = to_relative_path(req.file_path, (*config)->library_root_path());
  if (!relative) return std::unexpected(CommandError::generic("file_path must be the absolute path in library path"));
  // Filled by position, so the order must follow the fields of db::InsertStudyLog. hint_count,
  // audio_count and duration_ms share one type, and swapping them would still compile.
  db::InsertStudyLog record{std::move(*relative), req.sentence_id, req.hint_count,    req.audio_count,  req.duration_ms,
                            req.created_at,       req.mistakes,    req.playback_rate, req.phrase_pauses};
  Pool& target = **pool;
  // block_on waits for the result, which is what allows the lambda to capture target and record by
  // reference.
  auto inserted = runtime.block_on([&] { return db::insert_study_log(target, record); });
  if (!inserted) return std::unexpected(CommandError::generic(kInsertFailed + inserted.error().debug()));
  return nullptr;
}

CommandResult<> fetch_rows(Runtime& runtime, CommandEnvPool& shared_pool, const FetchRowsByQueryRequest& req) {
  auto pool = shared_pool.pool.lock();
  // A reference into what the lock guards, so pool has to stay in scope until the query is done.
  Pool& target = **pool;
  auto rows = runtime.block_on([&] { return db::fetch_rows_by_query(target, req.sql); });
  if (!rows) return std::unexpected(fetch_failed(rows.error()));
  // The rows are the whole answer, with no named field around them as "study_logs" has in
  // fetch_logs.
  return std::move(*rows);
}

CommandResult<> fetch_logs(Runtime& runtime, CommandEnvPool& shared_pool, const FetchStudyLogsRequest& req) {
  auto pool = shared_pool.pool.lock();
  Pool& target = **pool;
  // The days go to the query as they were parsed; the selection of logs happens there and not in
  // this function.
  auto logs = runtime.block_on([&] { return db::fetch_study_logs(target, req.days); });
  if (!logs) return std::unexpected(fetch_failed(logs.error()));
  Json list = Json::array();
  for (const auto& log : *logs) list.push_back(log.to_json());
  Json out = Json::object();
  out["study_logs"] = std::move(list);
  return out;
}

CommandResult<> fetch_recent_summaries(Runtime& runtime, CommandEnvPool& shared_pool,
                                       const FetchRecentStudyLogSummariesRequest& req) {
  auto pool = shared_pool.pool.lock();
  Pool& target = **pool;
  // Runs like fetch_logs, but the entries are summaries and are answered under "summaries".
  auto summaries = runtime.block_on([&] { return db::fetch_recent_study_log_summary(target, req.days); });
  if (!summaries) return std::unexpected(fetch_failed(summaries.error()));
  Json list = Json::array();
  for (const auto& summary : *summaries) list.push_back(summary.to_json());
  Json out = Json::object();
  out["summaries"] = std::move(list);
  return out;
}

}  // namespace study_log

// The runtime is a parameter of its own in study_log::insert, so that function can also run on
// workers other than the pool's.
CommandResult<> insert_study_log(CommandEnvPool& pool, CommandEnvConfig& config, const InsertStudyLogRequest& req) {
  return study_log::insert(pool.workers, pool, config, req);
}

CommandResult<> fetch_rows_by_query(CommandEnvPool& pool, const FetchRowsByQueryRequest& req) {
  return study_log::fetch_rows(pool.workers, pool, req);
}

CommandResult<> fetch_study_logs(CommandEnvPool& pool, const FetchStudyLogsRequest& req) {
  return study_log::fetch_logs(pool.workers, pool, req);
}

CommandResult<> fetch_recent_study_log_summaries(CommandEnvPool& pool, const FetchRecentStudyLogSummariesRequest& req) {
  return study_log::fetch_recent_summaries(pool.workers, pool, req);
}

}  // namespace quillora
