// JSON value type used on the bridge and in files (keys keep insertion order),
// and a reader for request records that reports problems the way callers
// see them: "missing field `text`", "invalid type: integer `1`, expected a string".
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

namespace quillora {

using Json = nlohmann::ordered_json;

// "null", "integer `1`", "string \"x\"", "map", "sequence"...: how a value is named in a decode error.
std::string describe_json_value(const Json& value);

std::string invalid_type(const Json& value, std::string_view expected);

// Decoders for the scalar shapes requests use.
std::expected<std::string, std::string> decode_string(const Json& value);
// An integer that fits T; others are refused as out of range rather than cast.
template <std::integral T>
std::expected<T, std::string> decode_integer(const Json& value) {
  const std::string name = (std::is_signed_v<T> ? "i" : "u") + std::to_string(sizeof(T) * 8);
  if (!value.is_number_integer()) return std::unexpected(invalid_type(value, name));
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (std::in_range<T>(v)) return static_cast<T>(v);
  } else {
    const auto v = value.get<std::int64_t>();
    if (std::in_range<T>(v)) return static_cast<T>(v);
  }
  return std::unexpected("invalid value: integer `" + value.dump() + "`, expected " + name);
}
std::expected<double, std::string> decode_number(const Json& value);
std::expected<bool, std::string> decode_bool(const Json& value);

// Reads the fields of one record in order; the first problem sticks (the
// failed field then reads as T{}, so decoded types are default-constructible).
//   RecordReader r(json, "struct PlayRequest");
//   auto path = r.required<std::string>("library_path");
//   if (auto err = r.error()) return std::unexpected(*err);
class RecordReader {
 public:
  RecordReader(const Json& value, std::string_view expected_shape);

  template <typename T>
  T required(std::string_view key);
  template <typename T>
  std::optional<T> optional(std::string_view key);
  // A nested record decoded with T::from_json.
  template <typename T>
  T record(std::string_view key);

  const std::optional<std::string>& error() const { return error_; }

 private:
  const Json* field(std::string_view key);
  template <typename T>
  std::expected<T, std::string> decode(const Json& value);
  void fail(std::string message) {
    if (!error_) error_ = std::move(message);
  }

  const Json& value_;
  std::optional<std::string> error_;
};

template <typename T>
std::expected<T, std::string> RecordReader::decode(const Json& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return decode_string(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return decode_bool(value);
  } else if constexpr (std::is_integral_v<T>) {
    return decode_integer<T>(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    auto v = decode_number(value);
    if (!v) return std::unexpected(v.error());
    return static_cast<T>(*v);
  } else {
    return T::from_json(value);
  }
}

template <typename T>
T RecordReader::required(std::string_view key) {
  if (error_) return T{};
  const Json* v = field(key);
  if (!v) {
    fail("missing field `" + std::string(key) + "`");
    return T{};
  }
  auto decoded = decode<T>(*v);
  if (!decoded) {
    fail(decoded.error());
    return T{};
  }
  return std::move(*decoded);
}

template <typename T>
std::optional<T> RecordReader::optional(std::string_view key) {
  if (error_) return std::nullopt;
  const Json* v = field(key);
  if (!v || v->is_null()) return std::nullopt;
  auto decoded = decode<T>(*v);
  if (!decoded) {
    fail(decoded.error());
    return std::nullopt;
  }
  return std::move(*decoded);
}

template <typename T>
T RecordReader::record(std::string_view key) {
  return required<T>(key);
}

}  // namespace quillora
