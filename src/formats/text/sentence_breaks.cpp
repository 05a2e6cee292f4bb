#include "formats/text/sentence_breaks.hpp"

#include <unicode/brkiter.h>
#include <unicode/filteredbrk.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>

namespace quillora {

namespace {

// The iterator for English with its abbreviation list; a fresh one per call,
// since an ICU iterator is not to be shared between threads.
std::unique_ptr<icu::BreakIterator> english_sentence_iterator() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale& english = icu::Locale::getEnglish();
  std::unique_ptr<icu::BreakIterator> plain(icu::BreakIterator::createSentenceInstance(english, status));
  if (U_FAILURE(status) || !plain) return nullptr;
  std::unique_ptr<icu::FilteredBreakIteratorBuilder> builder(
      icu::FilteredBreakIteratorBuilder::createInstance(english, status));
  if (U_FAILURE(status) || !builder) return plain;
  // Titles before a name that the standard list leaves out.
  for (const char* title : {"Dr.", "Prof.", "St.", "Mt.", "Jr.", "Sr.", "Gen.", "Gov.", "Sen.", "Rep.", "Lt.", "Col.",
                            "Sgt.", "Capt.", "Rev.", "vs."}) {
    UErrorCode ignored = U_ZERO_ERROR;
    builder->suppressBreakAfter(icu::UnicodeString::fromUTF8(title), ignored);
  }
  std::unique_ptr<icu::BreakIterator> filtered(builder->wrapIteratorWithFilter(plain.release(), status));
  if (U_FAILURE(status)) return nullptr;
  return filtered;
}

bool is_space(UChar32 c) { return u_isUWhiteSpace(c) || c == 0xFEFF; }

}  // namespace

std::string collapse_whitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c >= 0 && is_space(c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
  }
  return out;
}

std::vector<std::string> split_sentences(std::string_view paragraph) {
  std::vector<std::string> sentences;
  // Collapsed first: the iterator ends a sentence at every line break.
  const std::string text = collapse_whitespace(paragraph);
  if (text.empty()) return sentences;
  const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  std::unique_ptr<icu::BreakIterator> iterator = english_sentence_iterator();
  if (!iterator) {
    sentences.push_back(text);
    return sentences;
  }
  iterator->setText(unicode);
  int32_t start = iterator->first();
  for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
    std::string piece;
    unicode.tempSubStringBetween(start, end).toUTF8String(piece);
    std::string sentence = collapse_whitespace(piece);
    if (sentence.empty()) continue;
    // After a quoted question or exclamation the sentence goes on when the
    // next word is in lower case: "Are you there?" she asked.
    if (!sentences.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') {
      sentences.back() += ' ' + sentence;
    } else {
      sentences.push_back(std::move(sentence));
    }
  }
  return sentences;
}

}  // namespace quillora
