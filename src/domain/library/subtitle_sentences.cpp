/*
 * Turns subtitle cues into whole sentences with times, then hands each sentence the translation
 * cues that fall inside it. read_subtitle_sentences drives the steps: read_cues loads and checks a
 * file, join_cues_into_sentences sorts and merges its cues, and match_translations fills in the
 * translations by time. The joining has to come first, because translations are matched against
 * the joined spans and not against single cues. Problems that leave usable sentences become
 * warnings, while an unusable file ends the whole reading with an error.
 */
#include "domain/library/subtitle_sentences.hpp"

#include <algorithm>

#include "base/files.hpp"
#include "formats/text/text_encoding.hpp"

namespace quillora {

namespace {

// Far more than any subtitle file; a larger one is not subtitles.
constexpr std::uint64_t kMaxSubtitleFileBytes = 64ull << 20;

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    if (!out.empty()) out += ' ';
    out += line;
  }
  return out;
}

// `which` is the file's name as the learner sees it and begins each message, so one function
// serves both files. A successful result holds at least one cue.
CreationResult<SubtitleCues> read_cues(const std::filesystem::path& path, std::string_view which) {
  auto bytes = read_whole_file(path, kMaxSubtitleFileBytes);
  if (!bytes) {
    return std::unexpected(CreationError{std::string(which) + "を読めませんでした: " + bytes.error().debug()});
  }
  auto text = decode_text(*bytes);
  if (!text) return std::unexpected(CreationError{std::string(which) + "はテキストのファイルではありません。"});
  SubtitleCues cues = read_subtitle_cues(text->text);
  if (cues.cues.empty()) {
    return std::unexpected(CreationError{std::string(which) + "に時刻の付いた字幕がありません。"});
  }
  return cues;
}

}  // namespace

// Peels closing marks off the end one at a time, starting over after each, so that nested ones go
// too: in `(He said "no.")` the `)` and then the `"` are removed, and the full stop decides.
// Trailing spaces are not peeled, and a text made only of closing marks ends up empty and counts
// as unfinished.
bool ends_sentence(std::string_view text) {
  static constexpr std::string_view kClosings[] = {"\"", "'", ")", "]", "”", "’", "»", "」", "』", "）"};
  static constexpr std::string_view kEnds[] = {".", "!", "?", "…"};
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (std::string_view closing : kClosings) {
      if (text.ends_with(closing)) {
        text.remove_suffix(closing.size());
        stripped = true;
        break;
      }
    }
  }
  return std::any_of(std::begin(kEnds), std::end(kEnds), [&](std::string_view end) { return text.ends_with(end); });
}

std::vector<TimedSentence> join_cues_into_sentences(std::vector<SubtitleCue> cues) {
  // The joining below compares a cue only with the last sentence, so it relies on this order. The
  // stable sort keeps cues with equal starts as the file lists them.
  std::stable_sort(cues.begin(), cues.end(), [](const auto& a, const auto& b) { return a.start_ms < b.start_ms; });
  std::vector<TimedSentence> sentences;
  // False until the first sentence is stored; it keeps back() from being called on an empty
  // vector.
  bool open = false;
  for (SubtitleCue& cue : cues) {
    std::string text = joined(cue.lines);
    if (text.empty()) continue;
    if (open) {
      TimedSentence& last = sentences.back();
      // After a sentence from 1000 to 3000 ms, a cue starting at 4499 may join and one at 4500 may
      // not. An overlapping cue has a negative gap and passes this test. A span of exactly 30 s is
      // still allowed.
      bool joins = !ends_sentence(last.text) && cue.start_ms - last.end_ms < kMaxJoinGapMs &&
                   std::max(last.end_ms, cue.end_ms) - last.start_ms <= kMaxSentenceMs;
      if (joins) {
        last.text += ' ' + text;
        // A cue may end before the one it overlaps, so the later end is kept and the sentence
        // never shrinks.
        last.end_ms = std::max(last.end_ms, cue.end_ms);
        continue;
      }
    }
    sentences.push_back({std::move(text), {}, cue.start_ms, cue.end_ms});
    open = true;
  }
  return sentences;
}

std::size_t match_translations(std::vector<TimedSentence>& sentences, const std::vector<SubtitleCue>& translations) {
  std::size_t unmatched = 0;
  for (const SubtitleCue& cue : translations) {
    // Sentences may overlap; the first one whose span holds the middle takes the cue, so no cue is
    // used twice. A cue from 1000 to 2001 ms has its middle at 1500.
    const std::int64_t middle = cue.start_ms + (cue.end_ms - cue.start_ms) / 2;
    auto inside = std::find_if(sentences.begin(), sentences.end(),
                               [&](const TimedSentence& s) { return s.start_ms <= middle && middle < s.end_ms; });
    if (inside == sentences.end()) {
      ++unmatched;
      continue;
    }
    if (!inside->translation.empty()) inside->translation += ' ';
    inside->translation += joined(cue.lines);
  }
  return unmatched;
}

CreationResult<SubtitleSentences> read_subtitle_sentences(const std::filesystem::path& subtitles,
                                                          const std::optional<std::filesystem::path>& translations) {
  auto cues = read_cues(subtitles, "字幕ファイル");
  if (!cues) return std::unexpected(cues.error());
  SubtitleSentences out;
  if (cues->unreadable_timings > 0) {
    out.warnings.push_back("字幕ファイルの " + std::to_string(cues->unreadable_timings) +
                           " 個の字幕は時刻を読めなかったため飛ばしました。");
  }
  out.sentences = join_cues_into_sentences(std::move(cues->cues));
  std::size_t overlapping = 0;
  // Each sentence is compared only with the one just before it. Starting at 1 also makes the loop
  // do nothing for an empty list.
  for (std::size_t i = 1; i < out.sentences.size(); ++i) {
    if (out.sentences[i].start_ms < out.sentences[i - 1].end_ms) ++overlapping;
  }
  if (overlapping > 0) {
    out.warnings.push_back(std::to_string(overlapping) +
                           " 個の文が前の文と時間が重なっています。重なった部分の音声は両方の文に入ります。");
  }
  if (translations) {
    auto translated = read_cues(*translations, "訳の字幕ファイル");
    // A translation file that was given but cannot be used fails the whole reading, even though
    // the sentences are ready.
    if (!translated) return std::unexpected(translated.error());
    if (translated->unreadable_timings > 0) {
      out.warnings.push_back("訳の字幕ファイルの " + std::to_string(translated->unreadable_timings) +
                             " 個の字幕は時刻を読めなかったため飛ばしました。");
    }
    std::size_t unmatched = match_translations(out.sentences, translated->cues);
    if (unmatched > 0) {
      out.warnings.push_back("訳の字幕のうち " + std::to_string(unmatched) +
                             " 個はどの文の時間にも入らなかったため使いませんでした。");
    }
  }
  return out;
}

}  // namespace quillora
