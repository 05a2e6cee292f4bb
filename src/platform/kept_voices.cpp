/*
 * Keeps the list of speech voices as a JSON array in the user's cache directory between runs.
 * kept_voices_file gives the path, keep_voices writes the list and read_kept_voices turns it back
 * into voices. Reading is all or nothing: a caller gets the complete list or nullopt, not a
 * shortened one.
 */
#include "platform/kept_voices.hpp"

#include <cstdlib>
#include <system_error>

#include "json.hpp"
#include "platform/dirs.hpp"
#include "platform/files.hpp"

namespace quillora {

namespace {

// A list of a few hundred voices is some tens of kilobytes.
constexpr std::uint64_t kMaxKeptBytes = 16 * 1024 * 1024;

// Needs id, name and language as strings. A missing or null gender leaves the voice without one,
// while any value other than the two known names rejects the entry.
std::optional<Voice> voice_from_json(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto text = [&](const char* key) -> const std::string* {
    auto it = value.find(key);
    // Points into value rather than copying, so it is good only while value lives.
    return it != value.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* id = text("id");
  const std::string* name = text("name");
  const std::string* language = text("language");
  if (!id || !name || !language) return std::nullopt;
  Voice voice{*id, *name, std::nullopt, *language};
  auto gender = value.find("gender");
  if (gender == value.end() || gender->is_null()) return voice;
  if (*gender == "Female") {
    voice.gender = Gender::Female;
  } else if (*gender == "Male") {
    voice.gender = Gender::Male;
  } else {
    return std::nullopt;
  }
  return voice;
}

}  // namespace

std::optional<std::filesystem::path> kept_voices_file() {
  std::filesystem::path cache;
  // A relative path is ignored as if the variable were unset, and the home directory's .cache is
  // used instead.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && std::filesystem::path(xdg).is_absolute()) {
    cache = xdg;
  } else if (auto home = home_dir()) {
    cache = *home / ".cache";
  } else {
    return std::nullopt;
  }
  return cache / kAppIdentifier / "speech-voices.json";
}

std::optional<std::vector<Voice>> read_kept_voices(const std::filesystem::path& file) {
  auto text = read_whole_file(file, kMaxKeptBytes);
  if (!text) return std::nullopt;
  // Without exceptions, malformed text yields a discarded value, which is not an array, so the
  // next check covers both cases.
  Json listed = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!listed.is_array()) return std::nullopt;
  std::vector<Voice> voices;
  for (const Json& entry : listed) {
    auto voice = voice_from_json(entry);
    // One bad entry drops the whole list. An empty array, by contrast, gives an empty list and not
    // nullopt.
    if (!voice) return std::nullopt;
    voices.push_back(std::move(*voice));
  }
  return voices;
}

Result<> keep_voices(const std::filesystem::path& file, const std::vector<Voice>& voices) {
  std::error_code ec;
  // Directories that already exist are no error here.
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return std::unexpected(Error::io_from_errno(ec.value()));
  Json listed = Json::array();
  for (const Voice& voice : voices) listed.push_back(voice.to_json());
  return write_whole_file(file, listed.dump());
}

}  // namespace quillora
