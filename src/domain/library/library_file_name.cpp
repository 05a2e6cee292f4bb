/*
 * Turns a title into a file-name stem by replacing unfit characters, trimming and cutting to a
 * byte limit, and adds number and suffix to a stem; for example, "a/b" with n = 2 and
 * ".quillora.zip" gives "a_b (2).quillora.zip".
 */
#include "domain/library/library_file_name.hpp"

#include <unicode/utf8.h>

#include <algorithm>

#include "formats/text/sentence_breaks.hpp"

namespace quillora {

namespace {

// Room left in a 255-byte name for the suffix, " (n)" and a temporary ending.
constexpr std::size_t kMaxStemBytes = 180;

bool is_forbidden(UChar32 c) {
  switch (c) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
      return true;
    default:
      return c < 0x20 || (c >= 0x7F && c <= 0x9F);
  }
}

}  // namespace

std::optional<std::string> library_file_stem(std::string_view title) {
  std::string cleaned;
  const auto* bytes = reinterpret_cast<const uint8_t*>(title.data());
  const auto length = static_cast<int32_t>(title.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    // U8_NEXT yields a negative value for malformed UTF-8, which also becomes "_", so the stem is
    // valid UTF-8.
    if (c < 0 || is_forbidden(c)) {
      cleaned += '_';
    } else {
      cleaned.append(title.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  std::string stem = collapse_whitespace(cleaned);
  // For dots only the search gives npos, and min turns that into erasing the whole stem.
  stem.erase(0, std::min(stem.find_first_not_of(". "), stem.size()));
  if (stem.size() > kMaxStemBytes) {
    // Moves back over continuation bytes: a three-byte character starting at byte 179 is dropped
    // whole, leaving 179 bytes.
    std::size_t cut = kMaxStemBytes;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  // The cut may have left a space at the end.
  stem = collapse_whitespace(stem);
  if (stem.empty()) return std::nullopt;
  return stem;
}

std::string numbered_file_name(std::string_view stem, int n, std::string_view suffix) {
  std::string name(stem);
  if (n >= 2) name += " (" + std::to_string(n) + ")";
  name += suffix;
  return name;
}

}  // namespace quillora
