/*
 * Decides whether a database file from elsewhere can serve as a study log, and brings a copy of it
 * to this build's schema. The steps build on one another: header bytes, copy, integrity check,
 * presence of the expected tables, migrations, and last the record count that is returned. A
 * failing step ends the work with a Generic error holding a readable sentence. The migrations
 * change the working file in place, so after a refusal it may be partly migrated.
 */
#include "domain/study_log/incoming_study_log.hpp"

#include <array>
#include <cstring>
#include <fstream>

#include "domain/study_log/database_copy.hpp"
#include "domain/study_log/migration.hpp"

namespace quillora::db {

namespace {

constexpr char kDatabaseHeader[] = "SQLite format 3";  // 16 bytes with its NUL

// A refusal whose details are the plain sentence shown to the learner.
Error refused(std::string why) { return Error(Error::Kind::Generic, std::move(why)); }

// A query that yields no row is an error here, so a missing answer is not mistaken for a zero.
Result<std::int64_t> single_integer(Connection& connection, std::string_view sql) {
  auto statement = connection.prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  auto row = statement->step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::unexpected(Error::database("the query returned no row"));
  return statement->column_int64(0);
}

// SQLite's quick check: every page, record and free list, without comparing
// each index with its table (the full check's cost, three times over).
Result<> check_integrity(Connection& connection) {
  // The argument 1 ends the check at the first problem, so one step yields either `ok` or the text
  // of that problem, which goes into the refusal.
  auto statement = connection.prepare("PRAGMA quick_check(1)");
  if (!statement) return std::unexpected(statement.error());
  auto row = statement->step();
  if (!row) return std::unexpected(row.error());
  if (!*row || statement->column_text(0) != "ok") {
    return std::unexpected(
        refused("the study log is damaged (" + (*row ? statement->column_text(0) : std::string()) + ")"));
  }
  return {};
}

}  // namespace

bool has_database_header(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::array<char, sizeof kDatabaseHeader> head{};
  // A file that is missing, empty or shorter than 16 bytes fails this read and so counts as no
  // database.
  if (!file.read(head.data(), head.size())) return false;
  return std::memcmp(head.data(), kDatabaseHeader, sizeof kDatabaseHeader) == 0;
}

Result<std::int64_t> count_study_records(Connection& connection) {
  return single_integer(connection, "select count(*) from study_logs");
}

Result<std::string> study_log_signature(Connection& connection) {
  // `max` over no rows is NULL, hence the coalesce: an empty table gives `0/0`, and 12 records
  // with greatest id 15 give `12/15`.
  auto statement = connection.prepare("select count(*), coalesce(max(id), 0) from study_logs");
  if (!statement) return std::unexpected(statement.error());
  auto row = statement->step();
  if (!row) return std::unexpected(row.error());
  return std::to_string(statement->column_int64(0)) + "/" + std::to_string(statement->column_int64(1));
}

Result<std::int64_t> prepare_incoming_study_log(const std::filesystem::path& source,
                                                const std::filesystem::path& working) {
  if (!has_database_header(source)) return std::unexpected(refused("the file is not a study-log database"));
  if (auto copied = copy_database_file(source, working); !copied) {
    return std::unexpected(refused("the study log is damaged or cannot be read: " + copied.error().debug()));
  }
  return check_and_migrate_study_log(working);
}

Result<std::int64_t> check_and_migrate_study_log(const std::filesystem::path& working) {
  if (!has_database_header(working)) return std::unexpected(refused("the file is not a study-log database"));
  auto copy = Connection::open(working.string(), Connection::Mode::ReadWrite);
  if (!copy) return std::unexpected(refused("the study log is damaged or cannot be read: " + copy.error().debug()));
  // A damaged file may fail any statement, the check itself included.
  if (auto intact = check_integrity(*copy); !intact) {
    // Damage found by check_integrity arrives as a Generic error, already worded, and passes
    // unchanged. Other kinds come from a statement that failed and get their sentence below.
    if (intact.error().kind() == Error::Kind::Generic) return std::unexpected(intact.error());
    return std::unexpected(refused("the study log is damaged: " + intact.error().debug()));
  }
  // This must come before apply_migrations, which creates schema_migrations where it is absent and
  // would then run the scripts on another program's database. Each name matches at most one table,
  // so a count of 2 means both exist.
  auto tables = single_integer(*copy,
                               "select count(*) from sqlite_master where type = 'table' "
                               "and name in ('schema_migrations', 'study_logs')");
  if (!tables) return std::unexpected(refused("the study log is damaged: " + tables.error().debug()));
  if (*tables != 2) return std::unexpected(refused("the database holds no study log of this application"));
  if (auto migrated = apply_migrations(*copy, migrator()); !migrated) {
    // This prefix is the text apply_migrations puts in its error for an applied version this build
    // lacks, so the two must change together.
    if (migrated.error().details().starts_with("VersionMissing")) {
      return std::unexpected(refused("the study log comes from a later version of the application"));
    }
    return std::unexpected(refused("the study log's schema is not this application's: " + migrated.error().debug()));
  }
  auto count = count_study_records(*copy);
  if (!count) return std::unexpected(refused("the study log cannot be read: " + count.error().debug()));
  return count;
}

}  // namespace quillora::db
