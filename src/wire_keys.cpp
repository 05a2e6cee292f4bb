/*
 * Finds the spelling a JSON record uses for a key: camelCase if present, otherwise snake_case
 * unchecked, so "voiceId" falls back to "voice_id".
 */
#include "wire_keys.hpp"

namespace quillora {

std::string key_as_sent(const Json& record, std::string_view camel_name) {
  std::string camel(camel_name);
  if (record.is_object() && record.contains(camel)) return camel;
  std::string snake;
  for (char c : camel_name) {
    if (c >= 'A' && c <= 'Z') {
      snake += '_';
      snake += static_cast<char>(c - 'A' + 'a');
    } else {
      snake += c;
    }
  }
  return snake;
}

}  // namespace quillora
