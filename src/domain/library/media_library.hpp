// A ZIP library cut from a recording or a video: one MP3 clip per sentence,
// cut where the recording is quiet near the sentence's times, and the
// document, written into a new archive that appears in the root only whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "domain/library/library_creation.hpp"
#include "formats/media/media_audio_reader.hpp"

namespace quillora {

// How far a clip may reach beyond its sentence's times to find a quiet
// point, and the length of the stretch measured there.
inline constexpr std::int64_t kCutSearchMs = 300;
inline constexpr std::int64_t kCutWindowMs = 20;

// Why a media file could not be opened, in the learner's words.
CreationError media_open_error(const MediaAudioReader::OpenError& error);

// Decodes the media as a stream, cuts and encodes the clips and writes
// "<stem>.quillora.zip" into the existing root. Progress counts sentences;
// a cancel stops the work at the next clip, leaving nothing behind, as does
// every failure. Sentences that start after the media ends are left out; one
// that runs past it is cut at its end.
CreationResult<std::filesystem::path> write_media_library(const std::filesystem::path& root, std::string_view title,
                                                          const std::vector<NewSentence>& sentences,
                                                          const std::filesystem::path& media,
                                                          LibraryCreation::Ticket& ticket);

}  // namespace quillora
