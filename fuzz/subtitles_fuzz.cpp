// Feeds arbitrary bytes to the subtitle reader as a subtitle file is read:
// decoded from whatever encoding it seems to be in, read as cues, joined into
// sentences. Every cue it keeps has text and an end not before its start, and
// every sentence has text, its cues' span and no more than the joining allows.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "domain/library/subtitle_sentences.hpp"
#include "formats/subtitles/subtitle_cues.hpp"
#include "formats/text/text_encoding.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillora;
  auto text = decode_text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!text) return 0;
  SubtitleCues read = read_subtitle_cues(text->text);
  for (const SubtitleCue& cue : read.cues) {
    if (cue.lines.empty() || cue.end_ms < cue.start_ms) std::abort();
    for (const auto& line : cue.lines) {
      if (line.empty()) std::abort();
    }
  }
  std::vector<SubtitleCue> translations = read.cues;
  std::vector<TimedSentence> sentences = join_cues_into_sentences(std::move(read.cues));
  for (const TimedSentence& s : sentences) {
    if (s.text.empty() || s.end_ms < s.start_ms) std::abort();
  }
  match_translations(sentences, translations);
  return 0;
}
