// SRT and WebVTT subtitles as timed lines of plain text.
//
// Both formats are read by one reader: blocks separated by blank lines, each
// cue a timing line "start --> end" (cue settings after it ignored) with an
// optional number or identifier before it and its text after it. WebVTT's
// header and its NOTE, STYLE and REGION blocks are skipped. The text loses
// its markup (<i>, <b>, <u>, <font>, <c.x>, <v Name>, <lang>, inline
// timestamps, ruby with its <rt> reading, {\an8}-style overrides), its HTML
// entities are decoded, and sound descriptions ([MUSIC], (LAUGHS), ♪ … ♪)
// and speaker labels ([John], >>, JOHN:) go. Rolling captions, where a cue
// repeats the lines the one before ended with, are read once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

struct SubtitleCue {
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  std::vector<std::string> lines;  // plain text, white space collapsed, none empty
  bool operator==(const SubtitleCue&) const = default;
};

struct SubtitleCues {
  std::vector<SubtitleCue> cues;       // in the file's order, only cues with text left
  std::size_t unreadable_timings = 0;  // blocks whose timing line could not be read
};

// Reads subtitles from UTF-8 text (LF or CRLF).
SubtitleCues read_subtitle_cues(std::string_view text);

// The text of one line without markup, entities decoded, sound descriptions
// and speaker labels removed, white space collapsed; empty when nothing is left.
std::string plain_subtitle_text(std::string_view line);

}  // namespace quillora
