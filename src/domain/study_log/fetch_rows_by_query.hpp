// Running SQL text as it is and returning every result row as an object from
// column name to the cell's value, read by its storage class.
#pragma once

#include <string_view>

#include "base/json.hpp"
#include "domain/study_log/pool.hpp"

namespace quillora::db {

// Runs every statement of the text in order (no bound values) and collects the
// rows of all of them as the bridge sends them: an array of objects, one key a
// column (a later column of the same name replaces an earlier one's value).
// A cell is null, a number, a string (TEXT that is valid UTF-8), or an array
// of byte values (a BLOB or other TEXT); an infinite real is null. The first
// failing statement fails the whole call; the statements before it stay
// executed.
Result<Json> fetch_rows(Connection& connection, std::string_view sql);
Result<Json> fetch_rows_by_query(Pool& pool, std::string_view sql);

}  // namespace quillora::db
