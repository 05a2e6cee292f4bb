#include "formats/media/media_codecs_module.hpp"

#include <dlfcn.h>

#include <system_error>
#include <vector>

namespace quillora {

namespace {

std::string dl_reason() {
  const char* reason = dlerror();
  std::string text = reason ? reason : "unknown reason";
  // glibc keeps the message for the thread until it is asked again; asked
  // again, it frees it (a thread that never asks would keep it to its end).
  dlerror();
  return text;
}

std::filesystem::path executable_dir() {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : executable.parent_path();
}

// The installed place first; a build folder keeps the module beside its executables.
std::vector<std::filesystem::path> module_candidates() {
  auto dir = executable_dir();
  if (dir.empty()) return {};
  return {(dir / kMediaCodecsInstalledDir / kMediaCodecsModule).lexically_normal(), dir / kMediaCodecsModule};
}

}  // namespace

std::expected<const media_codecs::Codecs*, std::string> load_media_codecs(const std::filesystem::path& path) {
  // Never closed: FFmpeg's libraries keep state for the whole process once loaded.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return std::unexpected(dl_reason());
  auto entry = reinterpret_cast<media_codecs::Entry>(dlsym(module, media_codecs::kEntryName));
  if (!entry) return std::unexpected(path.string() + ": " + dl_reason());
  const media_codecs::Codecs* codecs = entry();
  if (!codecs || codecs->version != media_codecs::kVersion) {
    return std::unexpected(path.string() + ": version " + std::to_string(codecs ? codecs->version : 0) +
                           " of the module, " + std::to_string(media_codecs::kVersion) + " expected");
  }
  return codecs;
}

const std::expected<const media_codecs::Codecs*, std::string>& media_codecs_of_process() {
  // Loaded once, by the first caller; concurrent first calls wait for it.
  static const std::expected<const media_codecs::Codecs*, std::string> loaded = [] {
    std::string looked_in;
    for (const auto& candidate : module_candidates()) {
      std::error_code error;
      if (std::filesystem::exists(candidate, error)) return load_media_codecs(candidate);
      looked_in += (looked_in.empty() ? "" : ", ") + candidate.string();
    }
    return std::expected<const media_codecs::Codecs*, std::string>(
        std::unexpect, std::string(kMediaCodecsModule) + " is missing (looked for " + looked_in + ")");
  }();
  return loaded;
}

Error error_of(const media_codecs::Failure& failure) { return Error::io_custom(failure.kind, failure.message); }

}  // namespace quillora
