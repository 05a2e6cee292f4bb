// A study log that comes from outside the running database (a backup to
// restore, a file to import): checked, copied and brought to this build's
// schema before anything reads it.
#pragma once

#include <cstdint>
#include <filesystem>

#include "base/error.hpp"
#include "domain/study_log/sqlite.hpp"

namespace quillora::db {

// Whether the file starts as an SQLite database does.
bool has_database_header(const std::filesystem::path& path);

// Copies the database file `source` into `working` and applies this build's
// migrations to the copy; `source` is only read. Refused, with a Generic error
// whose details are a plain sentence saying why, when the file is not an SQLite database, is
// damaged, holds no study log of this application (another program's
// database), or was written by a later version (a migration this build does
// not know). Answers the number of study records.
Result<std::int64_t> prepare_incoming_study_log(const std::filesystem::path& source,
                                                const std::filesystem::path& working);

// The same checks and migrations on a copy the caller already owns (a file
// taken out of an archive), changed in place.
Result<std::int64_t> check_and_migrate_study_log(const std::filesystem::path& working);

// The number of rows of study_logs.
Result<std::int64_t> count_study_records(Connection& connection);

// What changes when a record is added or removed: the record count and the
// greatest id, as one text.
Result<std::string> study_log_signature(Connection& connection);

}  // namespace quillora::db
