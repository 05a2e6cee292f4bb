/*
 * Reads timed subtitle text, SubRip and WebVTT alike, into cues with times in milliseconds and
 * lines reduced to the spoken words. read_subtitle_cues cuts the text into blocks at blank lines,
 * finds the timing line of each and sends the lines after it through plain_subtitle_text one by
 * one. The filters there depend on their order, since some look for markup that later ones remove.
 * The lines of the preceding cue are carried along, so that captions that roll up the screen are
 * not repeated.
 */
#include "formats/subtitles/subtitle_cues.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "base/utf8.hpp"
#include "formats/text/sentence_breaks.hpp"

namespace quillora {

namespace {

constexpr std::string_view kArrow = "-->";

// The lines are views into `text`, which must outlive them. Both \n and \r\n endings are taken.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // Includes the end position, so text ending in a newline yields a last empty line; the step past
  // `end` then finishes the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Matches a whole word: "NOTE" and "NOTE x" pass for NOTE, "NOTES" does not.
bool starts_word(std::string_view line, std::string_view word) {
  if (!line.starts_with(word)) return false;
  return line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t';
}

std::optional<std::int64_t> number(std::string_view digits) {
  // Nine digits at most keep the arithmetic in timestamp far inside 64 bits, even for hours.
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// "[hh:]mm:ss[,.]fff" in milliseconds; the fraction may have one to three digits.
std::optional<std::int64_t> timestamp(std::string_view text) {
  text = trim(text);
  std::size_t fraction_at = text.find_last_of(",.");
  std::int64_t millis = 0;
  if (fraction_at != std::string_view::npos) {
    std::string_view fraction = text.substr(fraction_at + 1);
    if (fraction.empty() || fraction.size() > 3) return std::nullopt;
    auto f = number(fraction);
    if (!f) return std::nullopt;
    // Scales by the number of digits, as in a decimal fraction: ",5" is 500 ms, ",05" is 50 and
    // ",005" is 5.
    millis = *f * (fraction.size() == 1 ? 100 : fraction.size() == 2 ? 10 : 1);
    text = text.substr(0, fraction_at);
  }
  std::vector<std::int64_t> parts;
  for (std::size_t start = 0;;) {
    std::size_t colon = text.find(':', start);
    auto part = number(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (!part) return std::nullopt;
    parts.push_back(*part);
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  // Two parts are minutes and seconds, three have hours in front. "01:02:03,4" gives ((1 * 60 + 2)
  // * 60 + 3) * 1000 + 400 = 3723400.
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  std::int64_t hours = parts.size() == 3 ? parts[0] : 0;
  std::int64_t minutes = parts[parts.size() - 2], seconds = parts.back();
  if (minutes > 59 || seconds > 59) return std::nullopt;
  return ((hours * 60 + minutes) * 60 + seconds) * 1000 + millis;
}

// "start --> end [settings]".
std::optional<std::pair<std::int64_t, std::int64_t>> timing(std::string_view line) {
  std::size_t arrow = line.find(kArrow);
  if (arrow == std::string_view::npos) return std::nullopt;
  auto start = timestamp(line.substr(0, arrow));
  std::string_view rest = trim(line.substr(arrow + kArrow.size()));
  // Only the first word after the arrow is the end time, so cue settings behind it are ignored.
  auto end = timestamp(rest.substr(0, rest.find_first_of(" \t")));
  if (!start || !end) return std::nullopt;
  // An end before the start is raised to the start, which gives a cue of no length instead of a
  // negative one.
  return std::pair{*start, std::max(*start, *end)};
}

// `prefix` must be in lower case, since only the text is lowered. `at` must not exceed the text's
// size, or the unsigned subtraction would wrap.
bool iequals_prefix(std::string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
  }
  return true;
}

// Removes every "<open ...>...</close>" span (a ruby reading and its brackets).
std::string without_element(std::string_view text, std::string_view name) {
  std::string out;
  const std::string open = "<" + std::string(name), close = "</" + std::string(name) + ">";
  std::size_t i = 0;
  while (i < text.size()) {
    // The character after the name must end it, so "<rt>" and "<rt.small>" match for "rt" but a
    // longer name such as "<rtc>" does not.
    if (text[i] == '<' && iequals_prefix(text, i, open) && i + open.size() < text.size() &&
        (text[i + open.size()] == '>' || text[i + open.size()] == ' ' || text[i + open.size()] == '.')) {
      std::size_t end = i;
      while (end < text.size() && !iequals_prefix(text, end, close)) ++end;
      // An element that is never closed takes the rest of the text with it.
      i = end < text.size() ? end + close.size() : text.size();
      continue;
    }
    out += text[i++];
  }
  return out;
}

// Drops "<...>" tags (markup, voices, inline timestamps) and "{\...}" overrides.
std::string without_tags(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      std::size_t end = text.find('>', i);
      // A "<" without a later ">" is kept as an ordinary character, so "a < b" survives.
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    } else if (text[i] == '{' && i + 1 < text.size() && text[i + 1] == '\\') {
      std::size_t end = text.find('}', i);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Takes the name without "&" and ";". An empty result tells decode_entities to leave the text as
// written.
std::optional<char32_t> entity_value(std::string_view name) {
  struct Named {
    std::string_view name;
    char32_t value;
  };
  static constexpr Named kNamed[] = {
      {"amp", U'&'},       {"lt", U'<'},       {"gt", U'>'},       {"quot", U'"'},   {"apos", U'\''},
      {"nbsp", U'\u00A0'}, {"lrm", U'\u200E'}, {"rlm", U'\u200F'}, {"hellip", U'…'}, {"mdash", U'—'},
      {"ndash", U'–'},     {"lsquo", U'‘'},    {"rsquo", U'’'},    {"ldquo", U'“'},  {"rdquo", U'”'},
      {"copy", U'©'},      {"reg", U'®'},      {"trade", U'™'},    {"eacute", U'é'}, {"egrave", U'è'},
  };
  if (name.starts_with('#')) {
    name.remove_prefix(1);
    int base = 10;
    if (!name.empty() && (name[0] == 'x' || name[0] == 'X')) {
      base = 16;
      name.remove_prefix(1);
    }
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value, base);
    // The number must fill the whole name: "#65" is accepted, "#65x" is not.
    if (name.empty() || ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
    // Surrogates and values beyond U+10FFFF are not characters that UTF-8 may encode; zero is
    // refused with them.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(value);
  }
  for (const Named& n : kNamed) {
    if (n.name == name) return n.value;
  }
  return std::nullopt;
}

std::string decode_entities(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      std::size_t end = text.find(';', i);
      // The limit leaves room for the longest numeric form, "&#x10FFFF;", while a plain ampersand
      // is not paired with a semicolon far behind it.
      if (end != std::string_view::npos && end - i <= 10) {
        if (auto value = entity_value(text.substr(i + 1, end - i - 1))) {
          append_utf8(out, *value);
          // Continues after the entity, so its result is not decoded again: "&amp;lt;" becomes
          // "&lt;" and not "<".
          i = end;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

constexpr std::string_view kNotes[] = {"♪", "♫", "♬"};

// Finds the earliest of the notes, whichever it is, so a line may open with one and close with
// another. `length` receives the note's size in bytes and is left alone when none is found.
std::optional<std::size_t> find_note(std::string_view text, std::size_t from, std::size_t& length) {
  std::optional<std::size_t> first;
  for (std::string_view note : kNotes) {
    std::size_t at = text.find(note, from);
    if (at != std::string_view::npos && (!first || at < *first)) {
      first = at;
      length = note.size();
    }
  }
  return first;
}

// Sung lines between music notes, and the notes themselves.
std::string without_music(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  std::size_t length = 0;
  while (auto open = find_note(text, i, length)) {
    out.append(text.substr(i, *open - i));
    // Must be worked out before the next search, which overwrites `length` with the size of the
    // closing note.
    std::size_t after_open = *open + length;
    if (auto close = find_note(text, after_open, length)) {
      i = *close + length;
    } else {
      // A lone note marks a sung line to its end.
      i = text.size();
    }
  }
  if (i < text.size()) out.append(text.substr(i));
  return out;
}

bool has_lowercase(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Bracketed descriptions and labels go; a parenthesised one goes when it
// opens the line or is written in capitals, so "(laughs) Right." and
// "(APPLAUSE)" go while "I (really) mean it" stays.
std::string without_descriptions(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '[' || c == '(') {
      // Pairs with the first closing bracket of the same kind; without one, the opening bracket
      // stays in the text.
      std::size_t end = text.find(c == '[' ? ']' : ')', i);
      if (end != std::string_view::npos) {
        std::string_view inside = text.substr(i + 1, end - i - 1);
        // Judged by what has been kept so far, not by the position in the line: in "[MAN] (sighs)
        // No" the parenthesis still opens the line, because the label before it is gone.
        bool opens_line = trim(out).empty();
        if (c == '[' || opens_line || !has_lowercase(inside)) {
          i = end;
          continue;
        }
      }
    }
    out += c;
  }
  return out;
}

// ">>", a dialogue dash or "NAME:" at the start of a line.
std::string_view without_speaker_marker(std::string_view text) {
  // Repeats because markers can be stacked: ">> - ANNA: Hello" loses the arrows, then the dash,
  // then the name, and returns "Hello".
  for (;;) {
    text = trim(text);
    if (text.starts_with(">>")) {
      text.remove_prefix(2);
    } else if (text.starts_with("- ") || text == "-") {
      text.remove_prefix(1);
    } else {
      std::size_t colon = text.find(':');
      if (colon == std::string_view::npos || colon == 0 || colon > 30) return text;
      std::string_view label = text.substr(0, colon);
      // A label starts with a capital and has no lower-case letters: "DR. SMITH:" goes, "Remember:
      // be there" stays.
      bool is_label = !has_lowercase(label) && std::isupper(static_cast<unsigned char>(label[0])) &&
                      std::all_of(label.begin(), label.end(), [](char ch) {
                        return std::isupper(static_cast<unsigned char>(ch)) || ch == ' ' || ch == '.' || ch == '\'' ||
                               ch == '-' || std::isdigit(static_cast<unsigned char>(ch));
                      });
      // "10:30" is a time, not a label.
      bool digits_only = std::all_of(label.begin(), label.end(), [](char ch) { return std::isdigit(ch) || ch == ' '; });
      // A colon followed directly by text, as in "A:B", does not end a label.
      if (!is_label || digits_only || (colon + 1 < text.size() && text[colon + 1] != ' ')) return text;
      text.remove_prefix(colon + 1);
    }
  }
}

// Drops the lines at the start of `lines` that repeat the lines `previous` ended with.
void drop_rolled_lines(const std::vector<std::string>& previous, std::vector<std::string>& lines) {
  // Tries the longest overlap first. After {A, B}, the lines {B, C} fail for two and match for
  // one, leaving {C}. Starting with one would leave a repeated A when {A, A, B} follows {A, A}.
  for (std::size_t k = std::min(previous.size(), lines.size()); k > 0; --k) {
    if (std::equal(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(k),
                   previous.end() - static_cast<std::ptrdiff_t>(k))) {
      lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(k));
      return;
    }
  }
}

}  // namespace

std::string plain_subtitle_text(std::string_view line) {
  // Ruby readings go while their tags are still there to mark them; without_tags would leave the
  // reading itself among the words.
  std::string text = without_element(line, "rt");
  text = without_element(text, "rp");
  text = without_tags(text);
  // Comes after the tags are removed, so that an escaped "&lt;b&gt;" ends up as the visible text
  // "<b>" and is not taken for markup.
  text = decode_entities(text);
  text = without_music(text);
  text = without_descriptions(text);
  return collapse_whitespace(without_speaker_marker(collapse_whitespace(text)));
}

SubtitleCues read_subtitle_cues(std::string_view text) {
  SubtitleCues out;
  std::vector<std::string_view> lines = split_lines(text);
  std::vector<std::string> previous_lines;
  std::size_t i = 0;
  while (i < lines.size()) {
    // One block: the lines up to the next blank one.
    while (i < lines.size() && trim(lines[i]).empty()) ++i;
    std::size_t start = i;
    while (i < lines.size() && !trim(lines[i]).empty()) ++i;
    // Reached only when nothing but blank lines was left.
    if (start == i) break;
    std::string_view first = trim(lines[start]);
    if (starts_word(first, "WEBVTT") || starts_word(first, "NOTE") || starts_word(first, "STYLE") ||
        starts_word(first, "REGION")) {
      // `i` already stands behind the block, so the whole of it is skipped.
      continue;
    }
    // The timing line is the first or, after a number or identifier, the second.
    std::size_t timing_at = start;
    while (timing_at < i && timing_at < start + 2 && lines[timing_at].find(kArrow) == std::string_view::npos) {
      ++timing_at;
    }
    // The first test guards the second: in a block of one line without an arrow, timing_at has
    // moved past the block. Such blocks are skipped without being counted as unreadable.
    if (timing_at == i || lines[timing_at].find(kArrow) == std::string_view::npos) continue;
    auto span = timing(lines[timing_at]);
    if (!span) {
      ++out.unreadable_timings;
      continue;
    }
    SubtitleCue cue{span->first, span->second, {}};
    for (std::size_t l = timing_at + 1; l < i; ++l) {
      std::string plain = plain_subtitle_text(lines[l]);
      if (!plain.empty()) cue.lines.push_back(std::move(plain));
    }
    // The next cue is compared with the full lines, not the shortened ones. For {A}, {A, B}, {A,
    // B, C} the second cue shrinks to {B}; compared with that, the third would match nothing and
    // repeat A and B.
    std::vector<std::string> written = cue.lines;
    drop_rolled_lines(previous_lines, cue.lines);
    previous_lines = std::move(written);
    // A cue left empty by the filters or by the roll-up is not given out, yet its lines as written
    // still serve the next comparison.
    if (!cue.lines.empty()) out.cues.push_back(std::move(cue));
  }
  return out;
}

}  // namespace quillora
