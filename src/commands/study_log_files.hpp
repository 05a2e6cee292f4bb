// The study log as files: list_backups, restore_backup, export_study_log and
// import_study_log. They run on a runtime worker, off the window's thread;
// each holds the pool's lock while it reads or changes the live database, so
// study-log commands still run one at a time. Paths from the page are
// checked: a restore reads only from the backups folder, an export never
// replaces the study log or the settings file.
#pragma once

#include <string>

#include "commands/dispatcher.hpp"
#include "domain/settings/config.hpp"
#include "domain/study_log/pool.hpp"
#include "domain/study_log/study_log_backups.hpp"

namespace quillora {

struct ListBackupsRequest {
  static std::expected<ListBackupsRequest, std::string> from_json(const Json& value);
};

struct RestoreBackupRequest {
  std::string path;
  static std::expected<RestoreBackupRequest, std::string> from_json(const Json& value);
};

enum class ExportFormat { Backup, Csv };

struct ExportStudyLogRequest {
  std::string path;
  ExportFormat format = ExportFormat::Backup;
  static std::expected<ExportStudyLogRequest, std::string> from_json(const Json& value);
};

struct ImportStudyLogRequest {
  std::string path;
  static std::expected<ImportStudyLogRequest, std::string> from_json(const Json& value);
};

// The exported archive's entries and its manifest's format.
inline constexpr std::string_view kBackupDatabaseEntry = "study-log.db";
inline constexpr std::string_view kBackupManifestEntry = "manifest.json";
inline constexpr std::string_view kBackupFormatName = "quillora-backup";
inline constexpr int kBackupFormatVersion = 1;

// {"backups": [{"path", "created_at", "record_count", "size_bytes"}, ...]}, newest first.
CommandResult<> list_backups(StudyLogBackups& backups, const ListBackupsRequest& req);
// Backs the current log up first, then replaces it by the chosen copy; {}.
CommandResult<> restore_backup(CommandEnvPool& pool, StudyLogBackups& backups, const RestoreBackupRequest& req);
// {"record_count": n}.
CommandResult<> export_study_log(AppHandle& handle, CommandEnvPool& pool, CommandEnvConfig& config,
                                 const ExportStudyLogRequest& req);
// {"added", "already_present", "config", "preferences"}: the last two are the
// archive's settings and preferences, offered to the learner (null when the
// file has none), never applied here.
CommandResult<> import_study_log(CommandEnvPool& pool, const ImportStudyLogRequest& req);

}  // namespace quillora
