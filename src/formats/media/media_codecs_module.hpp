// Loads the media codecs module (see media_codecs.hpp) when it is first needed.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "base/error.hpp"
#include "formats/media/media_codecs.hpp"

namespace quillora {

// The module's file name, and where it is looked for, relative to the folder
// of the running executable: installed beside the libraries of the prefix,
// else (a build folder) beside the executable itself.
inline constexpr const char* kMediaCodecsModule = "libquillora-media.so";
inline constexpr const char* kMediaCodecsInstalledDir = "../lib/quillora";

// Loads the module at `path` and checks its table; a missing or unreadable
// file, a module without the entry or of another version is an error whose
// text names the file and the reason. The module stays loaded.
std::expected<const media_codecs::Codecs*, std::string> load_media_codecs(const std::filesystem::path& path);

// The process's module, loaded from beside the executable on the first call;
// every later call answers what the first one found.
const std::expected<const media_codecs::Codecs*, std::string>& media_codecs_of_process();

// A failure the module reports, as the I/O error of its kind and message.
Error error_of(const media_codecs::Failure& failure);

}  // namespace quillora
