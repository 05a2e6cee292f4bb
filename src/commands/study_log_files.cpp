/*
 * Carries the study log between the live database and files. An export takes the log out under the
 * pool's lock, as a temporary copy or as CSV text, and writes the target after the lock is
 * released. A restore or an import works the other way: the incoming file is first brought into a
 * temporary database and checked there, and the lock is taken only for the change to the live log.
 * The from_json functions turn the page's JSON into requests, and the commands put a prefix naming
 * the failed action before the reason the helpers return.
 */
#include "commands/study_log_files.hpp"

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>

#include "base/app_identity.hpp"
#include "base/files.hpp"
#include "domain/library/library_scan.hpp"
#include "domain/settings/preferences.hpp"
#include "domain/study_log/database_copy.hpp"
#include "domain/study_log/incoming_study_log.hpp"
#include "domain/study_log/merge_study_log.hpp"
#include "domain/study_log/study_log_csv.hpp"
#include "formats/zip/zip_archive.hpp"
#include "formats/zip/zip_writer.hpp"

namespace quillora {

namespace {

// Each prefix ends in a colon and a space, because failed() joins the reason straight onto it.
constexpr std::string_view kRestoreFailed = "failed to restore the backup: ";
constexpr std::string_view kExportFailed = "failed to export the study log: ";
constexpr std::string_view kImportFailed = "failed to import the study log: ";
constexpr std::string_view kListFailed = "failed to list the backups: ";

// A refusal's plain sentence, or the debug text of any other error.
std::string reason(const Error& error) {
  return error.kind() == Error::Kind::Generic ? error.details() : error.debug();
}

CommandError failed(std::string_view prefix, const Error& error) {
  return CommandError::generic(std::string(prefix) + reason(error));
}

CommandError failed(std::string_view prefix, std::string_view why) {
  return CommandError::generic(std::string(prefix) + std::string(why));
}

// Makes two spellings of one place comparable: links in the part of the path that exists are
// followed and "." and ".." are folded away. The target of an export need not exist yet, which is
// why the weak form is used; if the file system reports an error, the path is only tidied as text.
std::filesystem::path resolved(const std::filesystem::path& path) {
  std::error_code ec;
  auto out = std::filesystem::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : out;
}

// Gives whole seconds in UTC, such as 2024-03-05T07:08:09Z, which is 20 characters and fits the
// buffer with its terminator. gmtime_r fills the caller's own struct, so commands on different
// workers share no static buffer.
std::string utc_iso8601(std::chrono::system_clock::time_point time) {
  std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// A file of the configuration folder as it stands, when there is one.
std::optional<std::string> config_file_text(AppHandle& handle, const std::filesystem::path& name) {
  // A missing folder and a failed read both end as nothing, so a backup is still written, just
  // without that entry.
  auto dir = handle.app_config_dir();
  if (!dir) return std::nullopt;
  auto text = read_whole_file(*dir / name, std::uint64_t{1} << 20);
  if (!text) return std::nullopt;
  return *text;
}

// Refuses a target that is not an absolute path to a file, or that names the
// study log (or a journal of it) or the settings file.
std::optional<std::string> refused_export_target(AppHandle& handle, const std::filesystem::path& target) {
  // A path that ends in a separator, such as /home/u/, has an empty file name and is refused here.
  if (!target.is_absolute() || !target.has_filename()) return "the target must be an absolute file path";
  std::error_code ec;
  // With an error code passed in, a target that does not exist simply counts as no folder and goes
  // on to the next check.
  if (std::filesystem::is_directory(target, ec)) return "the target is a folder";
  auto dir = handle.app_config_dir();
  if (!dir) return std::nullopt;
  const auto target_path = resolved(target);
  // The -wal, -shm and -journal files belong to SQLite's own bookkeeping beside database.db;
  // replacing one under the open database could damage the log as surely as replacing the
  // database. Both sides of the comparison go through resolved(), so a link or a ".." leading to
  // one of these files is caught too.
  for (const char* kept : {"database.db", "database.db-wal", "database.db-shm", "database.db-journal", "config.json"}) {
    if (target_path == resolved(*dir / kept)) return "the target is the application's own " + std::string(kept);
  }
  return std::nullopt;
}

// The live database's content in a temporary file, read in one snapshot.
Result<db::TemporaryDatabase> snapshot(Pool& pool) {
  // The caller must hold the pool's lock. The file is made before a connection is taken, so a
  // failure to create it costs the pool nothing.
  auto copy = db::TemporaryDatabase::create("export");
  if (!copy) return std::unexpected(copy.error());
  auto connection = pool.acquire();
  if (!connection) return std::unexpected(connection.error());
  if (auto copied = db::copy_database(**connection, copy->path()); !copied) return std::unexpected(copied.error());
  return copy;
}

// The format and format_version written here are what read_backup_archive checks on import, so the
// two must change together.
Json manifest(std::int64_t record_count) {
  Json out = Json::object();
  out["format"] = std::string(kBackupFormatName);
  out["format_version"] = kBackupFormatVersion;
  out["app_version"] = std::string(kAppVersion);
  out["created_at"] = utc_iso8601(std::chrono::system_clock::now());
  out["record_count"] = record_count;
  return out;
}

CommandResult<> export_backup(AppHandle& handle, CommandEnvPool& shared_pool, const std::filesystem::path& target) {
  // Declared outside the locked block because the copy must live until write_zip_file has read it,
  // while the lock is needed only to make it.
  std::optional<db::TemporaryDatabase> copy;
  {
    auto pool = shared_pool.pool.lock();
    auto made = snapshot(**pool);
    if (!made) return std::unexpected(failed(kExportFailed, made.error()));
    copy.emplace(std::move(*made));
  }
  std::int64_t count = 0;
  {
    // The records are counted in the copy, not in the live log. A study record inserted after the
    // lock was released would otherwise make the manifest disagree with the database packed beside
    // it. The connection closes at the end of this block, before the archive is written.
    auto connection = db::Connection::open(copy->path().string(), db::Connection::Mode::ReadOnly);
    if (!connection) return std::unexpected(failed(kExportFailed, connection.error()));
    auto counted = db::count_study_records(*connection);
    if (!counted) return std::unexpected(failed(kExportFailed, counted.error()));
    count = *counted;
  }
  std::vector<ZipWriteEntry> entries;
  // This entry holds a path, so the temporary file must still exist when the archive is written;
  // the entries below carry their text themselves.
  entries.push_back({std::string(kBackupDatabaseEntry), copy->path()});
  if (auto text = config_file_text(handle, kSettingsFileName))
    entries.push_back({std::string(kSettingsFileName), *text});
  if (auto text = config_file_text(handle, kPreferencesFileName)) {
    entries.push_back({std::string(kPreferencesFileName), *text});
  }
  entries.push_back({std::string(kBackupManifestEntry), manifest(count).dump(2)});
  if (auto written = write_zip_file(target, entries); !written)
    return std::unexpected(failed(kExportFailed, written.error()));
  Json out = Json::object();
  out["record_count"] = count;
  return out;
}

// Sentences of the libraries under the root, by file name and sentence key.
db::SentenceLookup library_sentences(const std::string& root) {
  using Sentences = std::map<std::string, db::SentenceText, std::less<>>;
  // The returned lookup holds this map through a shared pointer, so copies of the lookup share one
  // map and it lives as long as they do. std::less<> lets find() take a string_view without
  // building a string.
  auto texts = std::make_shared<std::map<std::string, Sentences, std::less<>>>();
  // When the scan fails the map stays empty and every lookup answers nothing, so the export itself
  // does not fail for lack of library texts.
  if (auto scan = LibraryRootPath(root).find_data_files_with_warnings()) {
    for (const auto& library : scan->libraries) {
      Sentences& sentences = (*texts)[library.relative_path];
      for (const auto& sentence : library.library.sentence_infos) {
        // A sentence without an id is keyed by its own text. emplace keeps the first of two
        // sentences with the same key in one library.
        sentences.emplace(sentence.id.value_or(sentence.text), db::SentenceText{sentence.text, sentence.translation});
      }
    }
  }
  return [texts](std::string_view file_path, std::string_view sentence_id) -> std::optional<db::SentenceText> {
    auto library = texts->find(file_path);
    if (library == texts->end()) return std::nullopt;
    auto found = library->second.find(sentence_id);
    if (found == library->second.end()) return std::nullopt;
    return found->second;
  };
}

CommandResult<> export_csv(CommandEnvPool& shared_pool, CommandEnvConfig& shared_config,
                           const std::filesystem::path& target) {
  // The root is copied out so that the configuration's lock is free again before the library scan,
  // which reads files.
  std::string root;
  {
    auto config = shared_config.config.lock();
    root = (*config)->library_root_path();
  }
  // Scanned before the pool's lock is taken, so study-log commands do not wait for the library
  // files to be read.
  auto lookup = library_sentences(root);
  // A placeholder, since a Result must hold something; the block below either returns or assigns
  // it before it is first read.
  Result<db::StudyLogCsv> csv = std::unexpected(Error::generic(""));
  {
    auto pool = shared_pool.pool.lock();
    auto connection = (*pool)->acquire();
    if (!connection) return std::unexpected(failed(kExportFailed, connection.error()));
    csv = db::study_log_csv(**connection, lookup);
  }
  if (!csv) return std::unexpected(failed(kExportFailed, csv.error()));
  if (auto written = write_whole_file(target, csv->text); !written) {
    return std::unexpected(failed(kExportFailed, written.error()));
  }
  Json out = Json::object();
  out["record_count"] = csv->record_count;
  return out;
}

// What an import file holds once read: the study log in a temporary file and
// the settings offered with it.
struct IncomingFile {
  // Owns the temporary database, so the IncomingFile must be kept until the merge has finished.
  db::TemporaryDatabase database;
  Json config = nullptr;
  Json preferences = nullptr;
};

Error refused(std::string why) { return Error(Error::Kind::Generic, std::move(why)); }

// A file that cannot be opened, or is shorter than the bytes sought, counts as not starting with
// them.
bool starts_with_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ifstream file(path, std::ios::binary);
  std::string head(bytes.size(), '\0');
  if (!file.read(head.data(), static_cast<std::streamsize>(head.size()))) return false;
  return head == bytes;
}

// Missing, malformed or rejected settings give null and do not stop the import of the log. Parsing
// without exceptions yields a discarded value, which from_json is left to judge. What is offered
// is the accepted configuration written out again, not the archive's raw JSON.
Json offered_config(const ZipArchive& archive) {
  auto bytes = archive.read(kSettingsFileName);
  if (!bytes) return nullptr;
  Json parsed = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
  auto config = ConfigImpl::from_json(parsed);
  return config ? config->to_json() : Json(nullptr);
}

Json offered_preferences(const ZipArchive& archive) {
  auto bytes = archive.read(kPreferencesFileName);
  if (!bytes) return nullptr;
  Json parsed = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
  auto preferences = Preferences::from_file_json(parsed);
  return preferences ? preferences->to_json() : Json(nullptr);
}

// The manifest is judged before the database entry is read, so an unrelated archive is refused
// with a fitting message and no temporary file is made for it.
Result<IncomingFile> read_backup_archive(const std::filesystem::path& path) {
  auto archive = ZipArchive::open(path);
  if (!archive) return std::unexpected(refused("the backup file is damaged or incomplete: " + archive.error().debug()));
  auto manifest_bytes = archive->read(kBackupManifestEntry);
  if (!manifest_bytes) return std::unexpected(refused("the archive is not a study-log backup (no manifest)"));
  Json manifest = Json::parse(manifest_bytes->begin(), manifest_bytes->end(), nullptr, false);
  if (!manifest.is_object() || manifest.value("format", "") != kBackupFormatName ||
      !manifest.contains("format_version") || !manifest["format_version"].is_number_integer()) {
    return std::unexpected(refused("the archive is not a study-log backup (unknown manifest)"));
  }
  // With kBackupFormatVersion at 1, a manifest that says 1 goes on and one that says 2 is refused.
  if (manifest["format_version"].get<std::int64_t>() > kBackupFormatVersion) {
    return std::unexpected(refused("the backup comes from a later version of the application"));
  }
  auto database = archive->read(kBackupDatabaseEntry);
  if (!database) {
    return std::unexpected(refused("the backup file is damaged or incomplete: " + database.error().debug()));
  }
  auto temporary = db::TemporaryDatabase::create("import");
  if (!temporary) return std::unexpected(temporary.error());
  // Only a view of the bytes the archive returned, so database must stay alive until the write is
  // done.
  std::string_view bytes(reinterpret_cast<const char*>(database->data()), database->size());
  if (auto written = write_whole_file(temporary->path(), bytes); !written) return std::unexpected(written.error());
  return IncomingFile{std::move(*temporary), offered_config(*archive), offered_preferences(*archive)};
}

// The kind of file is told by its first bytes, not by its extension. Either way the result is a
// temporary database, so the migration that follows works on that and not on the learner's file.
Result<IncomingFile> read_import_file(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::unexpected(refused("the file does not exist"));
  // An ordinary zip begins with the first signature; an archive with no entries begins with the
  // second, its end record.
  if (starts_with_bytes(path, "PK\x03\x04") || starts_with_bytes(path, "PK\x05\x06")) return read_backup_archive(path);
  if (db::has_database_header(path)) {
    auto temporary = db::TemporaryDatabase::create("import");
    if (!temporary) return std::unexpected(temporary.error());
    if (auto copied = db::copy_database_file(path, temporary->path()); !copied) {
      return std::unexpected(refused("the study log is damaged or cannot be read: " + copied.error().debug()));
    }
    // A bare database brings no settings, so config and preferences keep their null defaults.
    return IncomingFile{std::move(*temporary)};
  }
  return std::unexpected(refused("the file is neither a study-log backup nor a study-log database"));
}

}  // namespace

std::expected<ListBackupsRequest, std::string> ListBackupsRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct ListBackupsRequest");
  if (reader.error()) return std::unexpected(*reader.error());
  return ListBackupsRequest{};
}

std::expected<RestoreBackupRequest, std::string> RestoreBackupRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct RestoreBackupRequest");
  auto path = reader.required<std::string>("path");
  if (reader.error()) return std::unexpected(*reader.error());
  return RestoreBackupRequest{std::move(path)};
}

std::expected<ExportStudyLogRequest, std::string> ExportStudyLogRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct ExportStudyLogRequest");
  auto path = reader.required<std::string>("path");
  auto format = reader.required<std::string>("format");
  // Checked once after both fields are read and before format is compared, so a missing or
  // mistyped field is reported as such and not as an unknown variant.
  if (reader.error()) return std::unexpected(*reader.error());
  if (format == "backup") return ExportStudyLogRequest{std::move(path), ExportFormat::Backup};
  if (format == "csv") return ExportStudyLogRequest{std::move(path), ExportFormat::Csv};
  return std::unexpected("unknown variant `" + format + "`, expected `backup` or `csv`");
}

std::expected<ImportStudyLogRequest, std::string> ImportStudyLogRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct ImportStudyLogRequest");
  auto path = reader.required<std::string>("path");
  if (reader.error()) return std::unexpected(*reader.error());
  return ImportStudyLogRequest{std::move(path)};
}

CommandResult<> list_backups(StudyLogBackups& backups, const ListBackupsRequest&) {
  // Takes no pool lock, as only the backups are asked and not the live database. The order of the
  // list is passed on as it comes.
  auto listed = backups.list();
  if (!listed) return std::unexpected(failed(kListFailed, listed.error()));
  Json list = Json::array();
  for (const auto& backup : *listed) {
    Json entry = Json::object();
    entry["path"] = backup.path.string();
    entry["created_at"] = backup.created_at;
    entry["record_count"] = backup.record_count;
    entry["size_bytes"] = backup.size_bytes;
    list.push_back(std::move(entry));
  }
  Json out = Json::object();
  out["backups"] = std::move(list);
  return out;
}

CommandResult<> restore_backup(CommandEnvPool& shared_pool, StudyLogBackups& backups, const RestoreBackupRequest& req) {
  const std::filesystem::path chosen = resolved(req.path);
  std::error_code ec;
  // The path as given must be absolute, because resolving could turn a relative one into an
  // absolute one. The folder is compared after links are followed, so a link inside the backups
  // folder that leads elsewhere is refused, and so is a file in a subfolder.
  if (!std::filesystem::path(req.path).is_absolute() || chosen.parent_path() != resolved(backups.folder()) ||
      !StudyLogBackups::is_backup_name(chosen.filename().string()) || !std::filesystem::is_regular_file(chosen, ec)) {
    return std::unexpected(failed(kRestoreFailed, "only a backup in the backups folder can be restored"));
  }
  auto working = db::TemporaryDatabase::create("restore");
  if (!working) return std::unexpected(failed(kRestoreFailed, working.error()));
  // Done before the lock is taken: a damaged backup ends the restore here with the live log
  // untouched.
  if (auto prepared = db::prepare_incoming_study_log(chosen, working->path()); !prepared) {
    return std::unexpected(failed(kRestoreFailed, prepared.error()));
  }
  // Held to the end, so no study record can be written between the backup of the current log and
  // its replacement and then be lost from both.
  auto pool = shared_pool.pool.lock();
  if (auto kept = backups.back_up_before_restore(**pool, std::chrono::system_clock::now()); !kept) {
    return std::unexpected(
        failed(kRestoreFailed, "the current study log could not be backed up first: " + reason(kept.error())));
  }
  // Declared after the lock, so the connection goes back before the lock is released.
  auto connection = (*pool)->acquire();
  if (!connection) return std::unexpected(failed(kRestoreFailed, connection.error()));
  if (auto replaced = db::replace_database(**connection, working->path()); !replaced) {
    return std::unexpected(failed(kRestoreFailed, replaced.error()));
  }
  return Json::object();
}

CommandResult<> export_study_log(AppHandle& handle, CommandEnvPool& pool, CommandEnvConfig& config,
                                 const ExportStudyLogRequest& req) {
  const std::filesystem::path target(req.path);
  // Comes before the format is looked at, so it covers both kinds of export.
  if (auto refusal = refused_export_target(handle, target)) return std::unexpected(failed(kExportFailed, *refusal));
  if (req.format == ExportFormat::Csv) return export_csv(pool, config, target);
  return export_backup(handle, pool, target);
}

CommandResult<> import_study_log(CommandEnvPool& shared_pool, const ImportStudyLogRequest& req) {
  const std::filesystem::path source(req.path);
  if (!source.is_absolute()) return std::unexpected(failed(kImportFailed, "the file path must be absolute"));
  auto incoming = read_import_file(source);
  if (!incoming) return std::unexpected(failed(kImportFailed, incoming.error()));
  // Runs on the temporary database and without the pool's lock, so a log that fails here has
  // changed nothing in the live one.
  if (auto prepared = db::check_and_migrate_study_log(incoming->database.path()); !prepared) {
    return std::unexpected(failed(kImportFailed, prepared.error()));
  }
  db::MergeCounts counts;
  {
    auto pool = shared_pool.pool.lock();
    auto connection = (*pool)->acquire();
    if (!connection) return std::unexpected(failed(kImportFailed, connection.error()));
    auto merged = db::merge_study_log(**connection, incoming->database.path());
    if (!merged) return std::unexpected(failed(kImportFailed, merged.error()));
    // The counts are copied out so that the lock can end with this block; the reply is built
    // without it.
    counts = *merged;
  }
  Json out = Json::object();
  out["added"] = counts.added;
  out["already_present"] = counts.already_present;
  out["config"] = std::move(incoming->config);
  out["preferences"] = std::move(incoming->preferences);
  return out;
}

}  // namespace quillora
