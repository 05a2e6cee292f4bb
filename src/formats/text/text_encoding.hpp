// Text files of unknown encoding as UTF-8: a byte-order mark decides (UTF-8,
// UTF-16 and UTF-32 in either order), well-formed UTF-8 is taken as it is, and
// anything else goes through ICU's charset detector (Shift_JIS, EUC-JP,
// Windows-1252 and the other encodings it knows).
#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"

namespace quillora {

struct DecodedText {
  std::string text;      // UTF-8, without a byte-order mark
  std::string encoding;  // the name of the encoding it was read in, e.g. "UTF-8", "Shift_JIS"
};

// An Io "InvalidData" error when the bytes are not text in any encoding: NUL
// bytes or other control characters outside tab, line and page breaks.
Result<DecodedText> decode_text(std::string_view bytes);

}  // namespace quillora
