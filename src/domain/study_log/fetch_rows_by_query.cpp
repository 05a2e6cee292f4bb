#include "domain/study_log/fetch_rows_by_query.hpp"

#include <cmath>

#include "base/utf8.hpp"

namespace quillora::db {

namespace {

SqliteValue read_cell(const Statement& stmt, int column) {
  switch (stmt.column_type(column)) {
    case SQLITE_INTEGER:
      return {stmt.column_int64(column)};
    case SQLITE_FLOAT:
      return {stmt.column_double(column)};
    case SQLITE_TEXT: {
      std::string text = stmt.column_text(column);
      if (is_valid_utf8(text)) return {std::move(text)};
      return {SqliteValue::Bytes(text.begin(), text.end())};
    }
    case SQLITE_BLOB: {
      auto bytes = stmt.column_blob(column);
      return {SqliteValue::Bytes(bytes.begin(), bytes.end())};
    }
    default:
      return {nullptr};
  }
}

}  // namespace

Json SqliteValue::to_json() const {
  struct Visitor {
    Json operator()(std::nullptr_t) const { return nullptr; }
    Json operator()(std::int64_t v) const { return v; }
    // nlohmann writes the shortest text that reads back as the same double and
    // keeps ".0" on whole numbers; infinities have no JSON form.
    Json operator()(double v) const { return std::isfinite(v) ? Json(v) : Json(nullptr); }
    Json operator()(const std::string& v) const { return v; }
    Json operator()(const Bytes& v) const {
      Json out = Json::array();
      for (std::uint8_t b : v) out.push_back(b);
      return out;
    }
  };
  return std::visit(Visitor{}, value);
}

void RowMap::insert(std::string name, SqliteValue value) {
  for (auto& [key, cell] : cells_) {
    if (key == name) {
      cell = std::move(value);
      return;
    }
  }
  cells_.emplace_back(std::move(name), std::move(value));
}

const SqliteValue* RowMap::find(std::string_view name) const {
  for (const auto& [key, cell] : cells_) {
    if (key == name) return &cell;
  }
  return nullptr;
}

Json RowMap::to_json() const {
  Json out = Json::object();
  for (const auto& [key, cell] : cells_) out[key] = cell.to_json();
  return out;
}

Result<std::vector<RowMap>> fetch_rows(Connection& connection, std::string_view sql) {
  std::vector<RowMap> rows;
  while (!sql.empty()) {
    auto stmt = connection.prepare_next(sql);
    if (!stmt) return std::unexpected(stmt.error());
    if (!*stmt) break;
    Statement& current = **stmt;
    for (;;) {
      auto row = current.step();
      if (!row) return std::unexpected(row.error());
      if (!*row) break;
      RowMap map;
      const int columns = current.column_count();
      for (int i = 0; i < columns; ++i) {
        const char* name = current.column_name(i);
        map.insert(name ? name : "", read_cell(current, i));
      }
      rows.push_back(std::move(map));
    }
  }
  return rows;
}

Result<std::vector<RowMap>> fetch_rows_by_query(Pool& pool, std::string_view sql) {
  auto connection = pool.acquire();
  if (!connection) return std::unexpected(connection.error());
  return fetch_rows(**connection, sql);
}

Json rows_to_json(const std::vector<RowMap>& rows) {
  Json out = Json::array();
  for (const RowMap& row : rows) out.push_back(row.to_json());
  return out;
}

}  // namespace quillora::db
