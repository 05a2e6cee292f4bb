// The speech service's voice list as the last listing found it, kept in the
// user's cache directory. Listing the voices costs the service about a second
// of work on every start (espeak-ng reports over 13,000 entries); a later
// start answers with the kept list while its own listing is still running.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "base/error.hpp"
#include "domain/speech/synthesiser.hpp"

namespace quillora {

// "speech-voices.json" in the per-user cache directory of the application
// identifier; nothing when that directory cannot be resolved.
std::optional<std::filesystem::path> kept_voices_file();

// The kept list; nothing when the file is missing, unreadable or not a list
// of voices.
std::optional<std::vector<Voice>> read_kept_voices(const std::filesystem::path& file);

// Replaces the kept list whole, creating the directory when missing.
Result<> keep_voices(const std::filesystem::path& file, const std::vector<Voice>& voices);

}  // namespace quillora
