// Pauses in speech: where a sentence's phrases end, the parts a text is
// spoken in (phrases, repeats) with the pause after each, and the SSML text
// that has the synthesiser make those pauses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillora {

// The pause put between two phrases.
inline constexpr int kPhraseBreakMs = 450;
// The pause between two repeats of a sentence.
inline constexpr int kRepeatBreakMs = 1000;

// The text's phrases, in order, whitespace at their ends trimmed: a phrase
// ends after a comma, semicolon, colon or dash, and before "and", "but",
// "because", "which", "that" or "when" when the phrase before it has at
// least four words. A text without boundaries is one phrase.
std::vector<std::string> split_phrases(std::string_view text);

// A piece of text to speak and the pause after it.
struct SpokenPart {
  std::string text;
  int pause_after_ms = 0;
  bool operator==(const SpokenPart&) const = default;
};

// The text `repeat_count` times with kRepeatBreakMs between, each time in
// phrases with kPhraseBreakMs between when phrase_pauses is on.
std::vector<SpokenPart> spoken_parts(std::string_view text, bool phrase_pauses, int repeat_count);

// <speak>text<break time="450ms"/>text...</speak>: each part's text with &,
// <, >, " and ' written as entities, and a break after every part that has a
// pause.
std::string ssml_text(const std::vector<SpokenPart>& parts);

}  // namespace quillora
