// The sentences of a recording from its English subtitles, with the times
// their clips are cut at and the translations from a second subtitle file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "domain/library/library_creation.hpp"
#include "formats/subtitles/subtitle_cues.hpp"

namespace quillora {

struct TimedSentence {
  std::string text;
  std::string translation;
  std::int64_t start_ms = 0;  // the first cue's start
  std::int64_t end_ms = 0;    // the last cue's end
  bool operator==(const TimedSentence&) const = default;
};

// Joining stops at a gap this long or longer, and a sentence never spans more.
inline constexpr std::int64_t kMaxJoinGapMs = 1500;
inline constexpr std::int64_t kMaxSentenceMs = 30000;

// Consecutive cues (in order of their start) are joined while the text so far
// does not end a sentence (".", "!", "?" or "…", optionally followed by a
// closing quote or bracket), the next cue starts less than 1.5 s after the
// joined ones end, and the whole stays within 30 s.
std::vector<TimedSentence> join_cues_into_sentences(std::vector<SubtitleCue> cues);

// Whether the text ends a sentence by the rule above.
bool ends_sentence(std::string_view text);

// Gives each sentence the translation cues whose middle falls inside its span
// [start, end), in order, joined with a space. Returns how many translation
// cues fell inside no sentence.
std::size_t match_translations(std::vector<TimedSentence>& sentences, const std::vector<SubtitleCue>& translations);

struct SubtitleSentences {
  std::vector<TimedSentence> sentences;
  std::vector<std::string> warnings;  // for the learner
};

// Reads the subtitle file (and the translation file, when given) in any
// encoding decode_text knows. Fails, in the learner's words, when a file
// cannot be read, is not text, or has no timed cue.
CreationResult<SubtitleSentences> read_subtitle_sentences(const std::filesystem::path& subtitles,
                                                          const std::optional<std::filesystem::path>& translations);

}  // namespace quillora
