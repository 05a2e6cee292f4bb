/*
 * Turns failures into text in a debug notation. The factories render the details once, when the
 * error is made, and debug() later wraps them in the kind's name. Text from outside passes through
 * debug_quote, so quotes and line breaks in it cannot blur the notation.
 */
#include "base/error.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quillora {

std::string_view kind_name(Error::Kind kind) {
  switch (kind) {
    case Error::Kind::Io:
      return "Io";
    case Error::Kind::Yaml:
      return "Yaml";
    case Error::Kind::Json:
      return "Json";
    case Error::Kind::Zip:
      return "Zip";
    case Error::Kind::Database:
      return "Database";
    case Error::Kind::DatabaseMigration:
      return "DatabaseMigration";
    case Error::Kind::Generic:
      return "Generic";
  }
  // Reached only by a value outside the enumerators; without it the function would end without
  // returning.
  return "Generic";
}

// Expects a positive errno value. Codes not listed share the last name, so the number in the
// rendered text is what tells them apart.
std::string_view io_kind_name(int code) {
  switch (code) {
    case ENOENT:
      return "NotFound";
    case EACCES:
    case EPERM:
      return "PermissionDenied";
    case EEXIST:
      return "AlreadyExists";
    case ENOTDIR:
      return "NotADirectory";
    case EISDIR:
      return "IsADirectory";
    case ENOTEMPTY:
      return "DirectoryNotEmpty";
    case EROFS:
      return "ReadOnlyFilesystem";
    case ENOSPC:
      return "StorageFull";
    case EINVAL:
      return "InvalidInput";
    case EINTR:
      return "Interrupted";
    case EAGAIN:
      return "WouldBlock";
    case ETIMEDOUT:
      return "TimedOut";
    case EPIPE:
      return "BrokenPipe";
    case ECONNREFUSED:
      return "ConnectionRefused";
    case ENAMETOOLONG:
      return "InvalidFilename";
    case ELOOP:
      return "FilesystemLoop";
    case EFBIG:
      return "FileTooLarge";
    case ENOMEM:
      return "OutOfMemory";
    default:
      return "Uncategorized";
  }
}

std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  // Read as unsigned so that bytes from 0x80 up, as in UTF-8 text, are copied unchanged. As signed
  // values they would be negative and be taken for control characters.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

Error Error::io_from_errno(int code) {
  std::string details = "Os { code: " + std::to_string(code) + ", kind: " + std::string(io_kind_name(code)) +
                        ", message: " + debug_quote(std::strerror(code)) + " }";
  return {Kind::Io, std::move(details)};
}

// The kind is inserted as it stands and only the message is quoted, so pass a bare name.
Error Error::io_custom(std::string_view kind, std::string_view message) {
  return {Kind::Io, "Custom { kind: " + std::string(kind) + ", error: " + debug_quote(message) + " }"};
}

Error Error::generic(std::string_view message) { return {Kind::Generic, debug_quote(message)}; }

std::string Error::debug() const { return std::string(kind_name(kind_)) + "(" + details_ + ")"; }

}  // namespace quillora
