/*
 * Turns bytes of unknown encoding into UTF-8, or into an error when they do not read as text. A
 * byte-order mark is tried first, then UTF-8 validity, and ICU's detector last, because its answer
 * is a guess. Marked and detected input goes through a strict ICU conversion, while valid UTF-8
 * without a mark is copied. Whichever way was taken, the result must then pass one check for
 * control characters.
 */
#include "formats/text/text_encoding.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <optional>

#include "base/handle.hpp"
#include "base/utf8.hpp"

namespace quillora {

namespace {

using CharsetDetector = handle<UCharsetDetector*, ucsdet_close>;
using Converter = handle<UConverter*, ucnv_close>;

Error not_text() { return Error::io_custom("InvalidData", "the file is not text"); }

// The lengths in the table are spelled out because the UTF-32 marks contain NUL bytes, where a
// view built from a bare literal would stop.
struct Mark {
  std::string_view bytes;
  const char* encoding;
};

// Longest first: the UTF-32 little-endian mark begins with UTF-16's.
constexpr Mark kMarks[] = {
    {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32BE"}, {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32LE"},
    {std::string_view("\xEF\xBB\xBF", 3), "UTF-8"},        {std::string_view("\xFE\xFF", 2), "UTF-16BE"},
    {std::string_view("\xFF\xFE", 2), "UTF-16LE"},
};

// The first match wins, so this relies on the table's order: FF FE 00 00 tested against UTF-16LE
// first would leave 00 00 behind as a NUL character.
std::optional<Mark> byte_order_mark(std::string_view bytes) {
  for (const Mark& mark : kMarks) {
    if (bytes.starts_with(mark.bytes)) return mark;
  }
  return std::nullopt;
}

// Control characters other than tab, line feed, page break and carriage return mark a binary file.
bool looks_like_text(std::string_view utf8) {
  return std::none_of(utf8.begin(), utf8.end(), [](char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // control characters, so any non-ASCII text would fail.
    auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\t' && b != '\n' && b != '\f' && b != '\r') || b == 0x7F;
  });
}

Result<std::string> convert_to_utf8(std::string_view bytes, const char* encoding) {
  UErrorCode status = U_ZERO_ERROR;
  Converter source(ucnv_open(encoding, &status));
  if (U_FAILURE(status)) return std::unexpected(Error::io_custom("InvalidData", u_errorName(status)));
  // Bytes the encoding does not define are an error, never a silent replacement.
  ucnv_setToUCallBack(source.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  status = U_ZERO_ERROR;
  Converter target(ucnv_open("UTF-8", &status));
  if (U_FAILURE(status)) return std::unexpected(Error::io_custom("InvalidData", u_errorName(status)));
  // One input byte can become three: 0x80 in Windows-1252 is the euro sign, E2 82 AC. The extra 4
  // keep the buffer from being empty for empty input.
  std::string out(bytes.size() * 3 + 4, '\0');
  const char* in = bytes.data();
  char* to = out.data();
  // Flushing makes a character cut off at the end of the input an error. The call moves `to` past
  // the last byte written, which gives the length below.
  ucnv_convertEx(target.get(), source.get(), &to, out.data() + out.size(), &in, bytes.data() + bytes.size(), nullptr,
                 nullptr, nullptr, nullptr, true, true, &status);
  if (U_FAILURE(status)) return std::unexpected(not_text());
  out.resize(static_cast<std::size_t>(to - out.data()));
  return out;
}

std::optional<std::string> detected_encoding(std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  CharsetDetector detector(ucsdet_open(&status));
  if (U_FAILURE(status)) return std::nullopt;
  // ICU keeps a pointer to the bytes, not a copy, so they must outlive the detector. The cast fits
  // because decode_text limits the size first.
  ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
  if (U_FAILURE(status) || !match) return std::nullopt;
  const char* name = ucsdet_getName(match, &status);
  if (U_FAILURE(status) || !name) return std::nullopt;
  // ISO-8859-1 is what the detector names most Western texts, whose quotes and
  // dashes (0x80 to 0x9F) only Windows-1252 defines.
  if (std::string_view(name) == "ISO-8859-1") return "windows-1252";
  // The name belongs to the detector, so it is copied into the returned string before the detector
  // closes.
  return name;
}

}  // namespace

Result<DecodedText> decode_text(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX / 4)) {
    return std::unexpected(Error::io_custom("FileTooLarge", "the text is too large"));
  }
  DecodedText out;
  if (auto mark = byte_order_mark(bytes)) {
    auto text = convert_to_utf8(bytes.substr(mark->bytes.size()), mark->encoding);
    if (!text) return std::unexpected(text.error());
    out = {std::move(*text), mark->encoding};
  } else if (is_valid_utf8(bytes)) {
    out = {std::string(bytes), "UTF-8"};
  } else {
    auto encoding = detected_encoding(bytes);
    if (!encoding) return std::unexpected(not_text());
    auto text = convert_to_utf8(bytes, encoding->c_str());
    if (!text) return std::unexpected(text.error());
    out = {std::move(*text), std::move(*encoding)};
  }
  // This also turns away unmarked UTF-16 of plain English: 41 00 is valid UTF-8 but contains a
  // NUL.
  if (!looks_like_text(out.text)) return std::unexpected(not_text());
  return out;
}

}  // namespace quillora
