// Thin owners of SQLite connections and prepared statements. Every failure
// becomes a `Database` error carrying SQLite's result code and message.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.hpp"
#include "base/handle.hpp"

namespace quillora::db {

using SqliteHandle = handle<sqlite3*, sqlite3_close_v2>;
using StatementHandle = handle<sqlite3_stmt*, sqlite3_finalize>;

// `SqliteError { code: 1, message: "near \"selec\": syntax error" }`
std::string sqlite_error_details(int code, std::string_view message);
// The connection's current error as a `Database` error (code is the failing call's result).
Error sqlite_error(sqlite3* db, int code);

class Statement {
 public:
  explicit Statement(StatementHandle stmt) : stmt_(std::move(stmt)) {}

  Result<> bind_text(int index, std::string_view text);
  Result<> bind_int64(int index, std::int64_t value);
  Result<> bind_blob(int index, std::span<const std::uint8_t> bytes);
  Result<> bind_double(int index, double value);
  // Makes the statement ready to run again; its bindings stay.
  Result<> reset();

  // Advances to the next row: true when a row is ready, false when the statement is done.
  Result<bool> step();
  // Steps to the end, discarding rows.
  Result<> run();

  int column_count() const { return sqlite3_column_count(stmt_.get()); }
  int column_type(int i) const { return sqlite3_column_type(stmt_.get(), i); }
  const char* column_name(int i) const { return sqlite3_column_name(stmt_.get(), i); }
  std::int64_t column_int64(int i) const { return sqlite3_column_int64(stmt_.get(), i); }
  double column_double(int i) const { return sqlite3_column_double(stmt_.get(), i); }
  std::string column_text(int i) const;
  std::span<const std::uint8_t> column_blob(int i) const;
  sqlite3_stmt* get() const { return stmt_.get(); }

 private:
  Result<> check_bind(int rc);
  StatementHandle stmt_;
};

class Connection {
 public:
  enum class Mode { ReadOnly, ReadWrite, ReadWriteCreate };

  // Opens the file at this path as it stands (no URI parsing).
  static Result<Connection> open(const std::string& path, Mode mode);

  // Prepares one statement; the text must hold exactly one.
  Result<Statement> prepare(std::string_view sql);
  // Prepares the first statement of `sql` and removes its text from the front;
  // nullopt when only white space or comments were left.
  Result<std::optional<Statement>> prepare_next(std::string_view& sql);
  // Runs every statement of the text in order, discarding rows.
  Result<> execute(std::string_view sql);

  // False while an explicit transaction is open.
  bool autocommit() const { return sqlite3_get_autocommit(db_.get()) != 0; }
  // The row id given by the last successful insert on this connection.
  std::int64_t last_insert_rowid() const { return sqlite3_last_insert_rowid(db_.get()); }
  sqlite3* get() const { return db_.get(); }

 private:
  explicit Connection(SqliteHandle db) : db_(std::move(db)) {}
  SqliteHandle db_;
};

// A transaction that rolls back when it goes out of scope uncommitted.
class Transaction {
 public:
  static Result<Transaction> begin(Connection& connection);
  Result<> commit();
  ~Transaction();
  Transaction(Transaction&& other) noexcept : connection_(std::exchange(other.connection_, nullptr)) {}
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  Transaction& operator=(Transaction&&) = delete;

 private:
  explicit Transaction(Connection& connection) : connection_(&connection) {}
  Connection* connection_;
};

}  // namespace quillora::db
