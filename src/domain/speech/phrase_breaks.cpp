/*
 * Splits a text into phrases, lays phrases and repeats out as a list of parts with a pause after
 * each, and renders such a list as SSML. The splitter walks the bytes once, remembers where the
 * open phrase began, and closes it after punctuation or a dash, or before a clause word. The parts
 * carry plain text, and escaping happens only in the rendering, so text that is already escaped
 * would be escaped twice.
 */
#include "domain/speech/phrase_breaks.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace quillora {

namespace {

constexpr std::array<std::string_view, 6> kClauseWords = {"and", "but", "because", "which", "that", "when"};
constexpr std::size_t kWordsBeforeClauseWord = 4;
// U+2013 and U+2014, the en and em dashes.
constexpr std::array<std::string_view, 2> kDashes = {"\xE2\x80\x93", "\xE2\x80\x94"};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::size_t word_count(std::string_view text) {
  std::size_t words = 0;
  bool in_word = false;
  for (char c : text) {
    if (is_space(c)) {
      in_word = false;
    } else if (!in_word) {
      in_word = true;
      ++words;
    }
  }
  return words;
}

bool is_clause_word(std::string_view word) {
  std::string lower(word);
  // The unsigned char parameter keeps bytes above 127 from becoming negative, for which
  // std::tolower is undefined.
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::ranges::find(kClauseWords, lower) != kClauseWords.end();
}

// The length of the dash at `at`, 0 when none: "-" standing between spaces or
// doubled, or an en or em dash. A hyphen inside a word is not a dash.
std::size_t dash_at(std::string_view text, std::size_t at) {
  for (std::string_view dash : kDashes)
    if (text.substr(at, dash.size()) == dash) return dash.size();
  if (text[at] != '-') return 0;
  if (text.substr(at, 2) == "--") return 2;
  // The start and the end of the text count as spaces, and testing them first keeps the index
  // within the text.
  const bool space_before = at == 0 || is_space(text[at - 1]);
  const bool space_after = at + 1 >= text.size() || is_space(text[at + 1]);
  return space_before && space_after ? 1 : 0;
}

}  // namespace

std::vector<std::string> split_phrases(std::string_view text) {
  std::vector<std::string> phrases;
  std::size_t start = 0;
  auto cut = [&](std::size_t end) {
    // A piece of nothing but whitespace is dropped while the start still moves on, so the trailing
    // space of "yes, " adds no phrase.
    std::string phrase = trimmed(text.substr(start, end - start));
    if (!phrase.empty()) phrases.push_back(std::move(phrase));
    start = end;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ',' || c == ';' || c == ':') {
      cut(i + 1);
      ++i;
      continue;
    }
    if (std::size_t dash = dash_at(text, i)) {
      cut(i + dash);
      i += dash;
      continue;
    }
    // A word starts here: a clause word after enough words opens a new phrase.
    if (!is_space(c) && (i == 0 || is_space(text[i - 1]))) {
      std::size_t end = i;
      while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
      const bool whole_word = end == text.size() || !std::isalpha(static_cast<unsigned char>(text[end]));
      if (whole_word && is_clause_word(text.substr(i, end - i)) &&
          word_count(text.substr(start, i - start)) >= kWordsBeforeClauseWord)
        cut(i);
    }
    ++i;
  }
  cut(text.size());
  return phrases;
}

std::vector<SpokenPart> spoken_parts(std::string_view text, bool phrase_pauses, int repeat_count) {
  std::vector<SpokenPart> parts;
  const std::vector<std::string> pieces =
      phrase_pauses ? split_phrases(text) : std::vector<std::string>{std::string(text)};
  for (int round = 0; round < repeat_count; ++round) {
    for (const std::string& piece : pieces) parts.push_back({piece, kPhraseBreakMs});
    // Replaces the phrase break after the round's last piece with the longer repeat break. Two
    // phrases said twice end up with pauses of 450, 1000, 450 and 0.
    if (!parts.empty()) parts.back().pause_after_ms = kRepeatBreakMs;
  }
  // Nothing follows the last part, so its pause is cleared. The list is empty when repeat_count is
  // below 1, or when a blank text was split into phrases, and back() must not be called then.
  if (!parts.empty()) parts.back().pause_after_ms = 0;
  return parts;
}

std::string ssml_text(const std::vector<SpokenPart>& parts) {
  std::string out = "<speak>";
  for (const SpokenPart& part : parts) {
    // Going byte by byte is sound for UTF-8, since no byte of a multi-byte character equals one of
    // these ASCII characters.
    for (char c : part.text) {
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        case '\'':
          out += "&apos;";
          break;
        default:
          out += c;
      }
    }
    if (part.pause_after_ms > 0) out += "<break time=\"" + std::to_string(part.pause_after_ms) + "ms\"/>";
  }
  out += "</speak>";
  return out;
}

}  // namespace quillora
