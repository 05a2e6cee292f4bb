// What the preview of a library from a recording needs of the recording
// itself: a sentence's stretch of it to listen to, and the sentences its
// length leaves out or cuts short.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "domain/library/library_creation.hpp"
#include "domain/library/subtitle_sentences.hpp"

namespace quillora {

// The longest stretch one preview decodes: twice the longest joined sentence,
// so that a span is always heard whole while the work stays bounded.
inline constexpr std::int64_t kMaxPreviewMs = 2 * kMaxSentenceMs;

// The audio of the media from start_ms to end_ms (at most kMaxPreviewMs of
// it), mono, as WAV bytes. The file is sought to the start, never decoded
// from its beginning. Fails in the learner's words for a missing file, one
// that is not media or has no audio, one that cannot be sought, and a span
// that begins after the media ends.
CreationResult<std::vector<std::uint8_t>> media_span_as_wav(const std::filesystem::path& media, std::int64_t start_ms,
                                                            std::int64_t end_ms);

// The length the media declares (nullopt when it declares none). Fails as
// media_span_as_wav does when the file cannot be opened.
CreationResult<std::optional<std::int64_t>> media_length_ms(const std::filesystem::path& media);

// Lines for the learner about the sentences a recording of this length
// cannot hold: those that start after it ends (a creation leaves them out)
// and those that run past its end (cut there). Numbered from 1 as listed.
std::vector<std::string> past_media_end_warnings(const std::vector<TimedSentence>& sentences, std::int64_t length_ms);

// "m:ss.d", with hours in front from an hour on, as the preview shows times.
std::string media_time_text(std::int64_t ms);

}  // namespace quillora
