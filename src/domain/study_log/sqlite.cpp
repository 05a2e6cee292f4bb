/*
 * Turns SQLite's C calls and result codes into `Result` values. SQL text enters through prepare or
 * execute, which both go through prepare_next; the Statement that comes out is bound, stepped and
 * read, and a failing code becomes an Error through sqlite_error. That function reads the message
 * from the connection, so it must run before another call there replaces it. Transaction is built
 * on execute and autocommit and keeps a plain pointer, so its Connection must outlive it and stay
 * at the same address.
 */
#include "domain/study_log/sqlite.hpp"

#include <climits>

namespace quillora::db {

std::string sqlite_error_details(int code, std::string_view message) {
  return "SqliteError { code: " + std::to_string(code) + ", message: " + debug_quote(message) + " }";
}

Error sqlite_error(sqlite3* db, int code) {
  std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return Error::database(sqlite_error_details(code, message));
}

Result<> Statement::check_bind(int rc) {
  if (rc != SQLITE_OK) return std::unexpected(sqlite_error(sqlite3_db_handle(stmt_.get()), rc));
  return {};
}

Result<> Statement::bind_text(int index, std::string_view text) {
  // SQLite takes the length as an int; a larger size is refused before the cast could change it.
  // SQLITE_TRANSIENT below makes SQLite copy the bytes, so the caller's buffer may go away before
  // the statement runs.
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return check_bind(SQLITE_TOOBIG);
  return check_bind(
      sqlite3_bind_text(stmt_.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
}

Result<> Statement::bind_int64(int index, std::int64_t value) {
  return check_bind(sqlite3_bind_int64(stmt_.get(), index, value));
}

Result<> Statement::bind_blob(int index, std::span<const std::uint8_t> bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return check_bind(SQLITE_TOOBIG);
  return check_bind(
      sqlite3_bind_blob(stmt_.get(), index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
}

Result<> Statement::bind_double(int index, double value) {
  return check_bind(sqlite3_bind_double(stmt_.get(), index, value));
}

// sqlite3_reset returns the code of the last step when that step failed, so an error here can
// repeat one already reported.
Result<> Statement::reset() { return check_bind(sqlite3_reset(stmt_.get())); }

Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(sqlite_error(sqlite3_db_handle(stmt_.get()), rc));
}

Result<> Statement::run() {
  for (;;) {
    auto row = step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return {};
  }
}

std::string Statement::column_text(int i) const {
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), i));
  // Asked for after the text, since fetching the text may convert the value and change its byte
  // count. SQL NULL ends as an empty string; column_type tells the two apart.
  int size = sqlite3_column_bytes(stmt_.get(), i);
  return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

// The span points into SQLite's own memory: copy the bytes before the next step or reset, or
// before the statement goes away.
std::span<const std::uint8_t> Statement::column_blob(int i) const {
  auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_.get(), i));
  int size = sqlite3_column_bytes(stmt_.get(), i);
  if (!data) return {};
  return {data, static_cast<std::size_t>(size)};
}

Result<Connection> Connection::open(const std::string& path, Mode mode) {
  // NOMUTEX leaves out SQLite's lock on the connection, so two threads must not use one connection
  // at the same time.
  int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  if (mode == Mode::ReadWriteCreate) flags |= SQLITE_OPEN_CREATE;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // Owned before the result is checked: a failed open usually still yields a handle, which holds
  // the message and has to be closed.
  SqliteHandle db(raw);
  if (rc != SQLITE_OK) return std::unexpected(sqlite_error(db.get(), rc));
  // Keeps codes to the primary ones: a broken UNIQUE constraint gives 19, not 2067.
  sqlite3_extended_result_codes(db.get(), 0);
  return Connection(std::move(db));
}

Result<std::optional<Statement>> Connection::prepare_next(std::string_view& sql) {
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) return std::unexpected(sqlite_error(nullptr, SQLITE_TOOBIG));
  // SQLite reads a NUL as the end of the text and would never move past it.
  if (sql.find('\0') != std::string_view::npos) {
    return std::unexpected(
        Error::database(sqlite_error_details(SQLITE_MISUSE, "the SQL text contains a NUL character")));
  }
  while (!sql.empty()) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    StatementHandle stmt(raw);
    if (rc != SQLITE_OK) return std::unexpected(sqlite_error(db_.get(), rc));
    // For "SELECT 1; SELECT 2" the tail points just behind the first semicolon, so " SELECT 2"
    // stays in `sql` for the next call.
    std::size_t consumed = tail ? static_cast<std::size_t>(tail - sql.data()) : sql.size();
    sql.remove_prefix(consumed);
    if (stmt) return std::optional<Statement>(Statement(std::move(stmt)));
    // Only white space or comments were consumed; anything left is more
    // statements. Text that SQLite consumes none of is refused, not retried.
    if (consumed == 0) {
      return std::unexpected(Error::database(sqlite_error_details(SQLITE_MISUSE, "the SQL text could not be read")));
    }
  }
  return std::nullopt;
}

Result<Statement> Connection::prepare(std::string_view sql) {
  auto stmt = prepare_next(sql);
  if (!stmt) return std::unexpected(stmt.error());
  // Text without a statement is an error here, while execute accepts it and does nothing.
  if (!*stmt) return std::unexpected(Error::database(sqlite_error_details(SQLITE_MISUSE, "empty statement")));
  return std::move(**stmt);
}

Result<> Connection::execute(std::string_view sql) {
  while (!sql.empty()) {
    // Each statement is prepared after the one before it has run, so it can use a table created
    // earlier in the same text. The first failure stops the loop; what ran before it is not undone
    // here.
    auto stmt = prepare_next(sql);
    if (!stmt) return std::unexpected(stmt.error());
    if (!*stmt) break;
    if (auto done = (*stmt)->run(); !done) return done;
  }
  return {};
}

Result<Transaction> Transaction::begin(Connection& connection) {
  if (auto begun = connection.execute("BEGIN"); !begun) return std::unexpected(begun.error());
  return Transaction(connection);
}

Result<> Transaction::commit() {
  // Cleared first, so the destructor does nothing however the COMMIT ends. It also means commit
  // may be called only once.
  Connection* connection = std::exchange(connection_, nullptr);
  if (auto committed = connection->execute("COMMIT"); !committed) {
    // A failed COMMIT can leave the transaction open: end it here.
    if (!connection->autocommit()) (void)connection->execute("ROLLBACK");
    return committed;
  }
  return {};
}

Transaction::~Transaction() {
  // SQLite ends a transaction by itself after some errors, and a ROLLBACK would then fail;
  // autocommit shows whether one is still open.
  if (connection_ && !connection_->autocommit()) (void)connection_->execute("ROLLBACK");
}

}  // namespace quillora::db
