// Running SQL text as it is and returning every result row as a map from
// column name to the cell's value, read by its storage class.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/json.hpp"
#include "domain/study_log/pool.hpp"

namespace quillora::db {

// One cell: NULL, INTEGER, REAL, TEXT that is valid UTF-8, or bytes (BLOB or other TEXT).
struct SqliteValue {
  using Bytes = std::vector<std::uint8_t>;
  std::variant<std::nullptr_t, std::int64_t, double, std::string, Bytes> value = nullptr;

  // null, a number, a string, or an array of byte values; an infinite real is null.
  Json to_json() const;
  bool operator==(const SqliteValue&) const = default;
};

// The cells of one row by column name; a later column of the same name replaces an earlier one.
class RowMap {
 public:
  void insert(std::string name, SqliteValue value);
  const SqliteValue* find(std::string_view name) const;
  std::size_t size() const { return cells_.size(); }
  Json to_json() const;

 private:
  std::vector<std::pair<std::string, SqliteValue>> cells_;
};

// Runs every statement of the text in order (no bound values) and collects the
// rows of all of them. The first failing statement fails the whole call; the
// statements before it stay executed.
Result<std::vector<RowMap>> fetch_rows(Connection& connection, std::string_view sql);
Result<std::vector<RowMap>> fetch_rows_by_query(Pool& pool, std::string_view sql);

// The rows as the bridge sends them: an array of objects.
Json rows_to_json(const std::vector<RowMap>& rows);

}  // namespace quillora::db
