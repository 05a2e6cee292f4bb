// A pasted or read English text as the sentences of a new library, with
// their translations.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

struct TextSentence {
  std::string text;
  std::string translation;  // empty when the text gives none
  bool operator==(const TextSentence&) const = default;
};

// Splits the text into sentences. A blank line ends a paragraph; the other
// line breaks are spaces, and each paragraph is split by English sentence
// rules. A line "English<TAB>Japanese" is one sentence with its translation.
// `translations`, when given, holds one translation per line for the
// sentences in order (blank lines skipped), replacing the TAB translation of
// each sentence it reaches.
// White space collapses to one space; sentences left empty are dropped.
std::vector<TextSentence> sentences_from_text(std::string_view text, std::optional<std::string_view> translations);

}  // namespace quillora
