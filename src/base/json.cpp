/*
 * Turns JSON values into C++ scalars, or into an error text naming what was found and what was
 * expected. The decoders test the kind before converting and share their wording through
 * invalid_type, which the header's integer decoder uses as well. RecordReader looks its fields up
 * here and passes them to these decoders.
 */
#include "base/json.hpp"

namespace quillora {

std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      // dump adds the quotes and escapes, so a line break inside the string cannot split the
      // message.
      return "string " + value.dump();
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string invalid_type(const Json& value, std::string_view expected) {
  return "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected);
}

std::expected<std::string, std::string> decode_string(const Json& value) {
  if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
  return value.get<std::string>();
}

// Integers pass too: 3 decodes to 3.0.
std::expected<double, std::string> decode_number(const Json& value) {
  if (value.is_number()) return value.get<double>();
  return std::unexpected(invalid_type(value, "f64"));
}

std::expected<bool, std::string> decode_bool(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  return std::unexpected(invalid_type(value, "a boolean"));
}

// Keeps only a reference, so value must outlive the reader. A failure recorded here makes later
// reads return before any lookup.
RecordReader::RecordReader(const Json& value, std::string_view expected_shape) : value_(value) {
  if (!value.is_object()) fail(invalid_type(value, expected_shape));
}

const Json* RecordReader::field(std::string_view key) {
  auto it = value_.find(std::string(key));
  if (it == value_.end()) return nullptr;
  return &*it;
}

}  // namespace quillora
