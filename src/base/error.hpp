// The internal error type shared by the operations below the commands, and
// Result, the value-or-error every such operation returns.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace quillora {

// An internal error: a variant name and the wrapped error's own debug details.
class Error {
 public:
  enum class Kind { Io, Yaml, Json, Zip, Database, DatabaseMigration, Generic };

  Error(Kind kind, std::string details) : kind_(kind), details_(std::move(details)) {}

  // Io from an errno value, rendered as `Os { code: 2, kind: NotFound, message: "..." }`.
  static Error io_from_errno(int code);
  // Io that did not come from the operating system (short read, bad data...).
  static Error io_custom(std::string_view kind_name, std::string_view message);
  static Error yaml(std::string details) { return {Kind::Yaml, std::move(details)}; }
  static Error json(std::string details) { return {Kind::Json, std::move(details)}; }
  static Error zip(std::string details) { return {Kind::Zip, std::move(details)}; }
  static Error database(std::string details) { return {Kind::Database, std::move(details)}; }
  static Error migration(std::string details) { return {Kind::DatabaseMigration, std::move(details)}; }
  // Generic carries a plain message; its debug text quotes it.
  static Error generic(std::string_view message);

  Kind kind() const { return kind_; }
  const std::string& details() const { return details_; }
  // "Variant(details)", e.g. `Io(Os { code: 2, kind: NotFound, message: "No such file or directory" })`.
  std::string debug() const;

 private:
  Kind kind_;
  std::string details_;
};

std::string_view kind_name(Error::Kind kind);

template <typename T = void>
using Result = std::expected<T, Error>;

// The debug form of a string: double-quoted with backslash escapes.
std::string debug_quote(std::string_view text);

// Name of the kind of an errno value as the debug text shows it (NotFound, PermissionDenied...).
std::string_view io_kind_name(int code);

}  // namespace quillora
