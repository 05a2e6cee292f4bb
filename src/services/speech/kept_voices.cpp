/*
 * Stores the voice list as one JSON array and reads it back on an all-or-nothing basis, so a
 * caller gets either a complete list or none.
 */
#include "services/speech/kept_voices.hpp"

#include <system_error>

#include "base/dirs.hpp"
#include "base/files.hpp"
#include "base/json.hpp"

namespace quillora {

namespace {

// A list of a few hundred voices is some tens of kilobytes.
constexpr std::uint64_t kMaxKeptBytes = 16 * 1024 * 1024;

}  // namespace

std::optional<std::filesystem::path> kept_voices_file() {
  auto dir = app_dir_under("XDG_CACHE_HOME", ".cache");
  if (!dir) return std::nullopt;
  return *dir / "speech-voices.json";
}

std::optional<std::vector<Voice>> read_kept_voices(const std::filesystem::path& file) {
  auto text = read_whole_file(file, kMaxKeptBytes);
  if (!text) return std::nullopt;
  // With exceptions off, malformed text yields a discarded value, which the array check below
  // turns away too.
  Json listed = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!listed.is_array()) return std::nullopt;
  std::vector<Voice> voices;
  for (const Json& entry : listed) {
    auto voice = Voice::from_json(entry);
    // One bad entry rejects the whole list, while an empty array is a valid, empty list.
    if (!voice) return std::nullopt;
    voices.push_back(std::move(*voice));
  }
  return voices;
}

Result<> keep_voices(const std::filesystem::path& file, const std::vector<Voice>& voices) {
  std::error_code ec;
  // A directory that already exists is not an error here.
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return std::unexpected(Error::io_from_errno(ec.value()));
  Json listed = Json::array();
  for (const Voice& voice : voices) listed.push_back(voice.to_json());
  return write_whole_file(file, listed.dump());
}

}  // namespace quillora
