#pragma once

#include <string>
#include <string_view>

namespace quillora {

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Appends the code point's UTF-8 bytes (one to four).
void append_utf8(std::string& out, char32_t code_point);

}  // namespace quillora
