/*
 * Walks the text line by line, gathering plain lines into a paragraph that is split into sentences
 * when a blank line, a TAB line or the end of the text closes it. A separate list of translations
 * is laid over the finished sentences afterwards, by position.
 */
#include "domain/library/text_sentences.hpp"

#include "formats/text/sentence_breaks.hpp"

namespace quillora {

namespace {

// The lines of the text, CRLF and a lone CR counted as line breaks too.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // Skips the second half of a CRLF; counted alone it would give an empty line, and so a
    // paragraph break, after every line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool is_blank(std::string_view line) { return collapse_whitespace(line).empty(); }

}  // namespace

std::vector<TextSentence> sentences_from_text(std::string_view text, std::optional<std::string_view> translations) {
  std::vector<TextSentence> sentences;
  std::string paragraph;
  auto end_paragraph = [&] {
    for (std::string& s : split_sentences(paragraph)) sentences.push_back({std::move(s), {}});
    paragraph.clear();
  };
  for (std::string_view line : lines_of(text)) {
    if (auto tab = line.find('\t'); tab != std::string_view::npos) {
      // The pending paragraph goes first, so that its sentences stay ahead of this one.
      end_paragraph();
      std::string english = collapse_whitespace(line.substr(0, tab));
      if (!english.empty()) sentences.push_back({std::move(english), collapse_whitespace(line.substr(tab + 1))});
    } else if (is_blank(line)) {
      end_paragraph();
    } else {
      // The space stands for the line break, so that the last word of one line does not run into
      // the first of the next.
      paragraph += ' ';
      paragraph += line;
    }
  }
  end_paragraph();

  if (translations) {
    std::size_t next = 0;
    for (std::string_view line : lines_of(*translations)) {
      // Surplus translation lines are ignored; when there are too few, the remaining sentences
      // keep what they had.
      if (next == sentences.size()) break;
      if (is_blank(line)) continue;
      sentences[next++].translation = collapse_whitespace(line);
    }
  }
  return sentences;
}

}  // namespace quillora
