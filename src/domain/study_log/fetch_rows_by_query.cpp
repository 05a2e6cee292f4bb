#include "domain/study_log/fetch_rows_by_query.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "base/utf8.hpp"

namespace quillora::db {

namespace {

Json byte_values(std::span<const std::uint8_t> bytes) {
  Json out = Json::array();
  auto& values = out.get_ref<Json::array_t&>();
  values.reserve(bytes.size());
  for (std::uint8_t b : bytes) values.emplace_back(b);
  return out;
}

// The cell as JSON straight from the statement: the rows of a large answer are
// built once, with no copy of each cell in between.
Json read_cell(const Statement& stmt, int column) {
  switch (stmt.column_type(column)) {
    case SQLITE_INTEGER:
      return stmt.column_int64(column);
    case SQLITE_FLOAT: {
      // nlohmann writes the shortest text that reads back as the same double
      // and keeps ".0" on whole numbers; infinities have no JSON form.
      const double v = stmt.column_double(column);
      return std::isfinite(v) ? Json(v) : Json(nullptr);
    }
    case SQLITE_TEXT: {
      std::string text = stmt.column_text(column);
      if (is_valid_utf8(text)) return Json(std::move(text));
      return byte_values({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    case SQLITE_BLOB:
      return byte_values(stmt.column_blob(column));
    default:
      return nullptr;
  }
}

}  // namespace

Result<Json> fetch_rows(Connection& connection, std::string_view sql) {
  Json rows = Json::array();
  auto& list = rows.get_ref<Json::array_t&>();
  while (!sql.empty()) {
    auto stmt = connection.prepare_next(sql);
    if (!stmt) return std::unexpected(stmt.error());
    if (!*stmt) break;
    Statement& current = **stmt;
    std::vector<std::string> names;
    for (;;) {
      auto row = current.step();
      if (!row) return std::unexpected(row.error());
      if (!*row) break;
      if (names.empty()) {
        for (int i = 0, n = current.column_count(); i < n; ++i) {
          const char* name = current.column_name(i);
          names.emplace_back(name ? name : "");
        }
      }
      Json& object = list.emplace_back(Json::object());
      for (int i = 0; i < static_cast<int>(names.size()); ++i) object[names[i]] = read_cell(current, i);
    }
  }
  return rows;
}

Result<Json> fetch_rows_by_query(Pool& pool, std::string_view sql) {
  auto connection = pool.acquire();
  if (!connection) return std::unexpected(connection.error());
  return fetch_rows(**connection, sql);
}

}  // namespace quillora::db
