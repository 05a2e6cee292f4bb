// The failure every command returns to the page: {"name": ..., "message": ...}.
#pragma once

#include <string>
#include <utility>

#include "base/json.hpp"
#include "base/shell_error.hpp"

namespace quillora {

class CommandError {
 public:
  enum class Variant { Generic, Shell };

  static CommandError generic(std::string message) { return {Variant::Generic, std::move(message)}; }
  static CommandError shell(const ShellError& error) { return {Variant::Shell, error.display}; }

  Variant variant() const { return variant_; }
  const std::string& message() const { return message_; }
  // Exactly two keys, "name" first.
  Json to_json() const;

 private:
  CommandError(Variant variant, std::string message) : variant_(variant), message_(std::move(message)) {}
  Variant variant_;
  std::string message_;
};

}  // namespace quillora
