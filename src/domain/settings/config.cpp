/*
 * Loads the settings from JSON and writes them back. Reading passes through stages, from bytes to
 * a UTF-8 check, parsing and the check of the fields, and a failure at any of them comes back as
 * an Error. read_from_file_or_default swallows that error after reporting it, so its callers
 * always get a usable object. Writing builds the full text first and then hands it to
 * write_config_dir_file, which creates a missing directory.
 */
#include "domain/settings/config.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/dirs.hpp"
#include "base/files.hpp"
#include "base/standard_error.hpp"
#include "base/utf8.hpp"

namespace quillora {

namespace {

Error json_error(std::string_view message, std::size_t byte_offset, std::string_view text) {
  std::size_t line = 1, column = 0;
  for (std::size_t i = 0; i < byte_offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return Error::json("Error(" + debug_quote(message) + ", line: " + std::to_string(line) +
                     ", column: " + std::to_string(column) + ")");
}

}  // namespace

std::expected<ConfigImpl, std::string> ConfigImpl::from_json(const Json& value) {
  RecordReader reader(value, "struct ConfigImpl");
  auto root = reader.required<std::string>("library_root_path");
  auto voice = reader.optional<std::string>("voice_id");
  // The reader is asked once, after both fields; root and voice are used only when it holds no
  // error.
  if (reader.error()) return std::unexpected(*reader.error());
  return ConfigImpl(std::move(root), std::move(voice));
}

Json ConfigImpl::to_json() const {
  Json out = Json::object();
  out["library_root_path"] = library_root_path_;
  out["voice_id"] = voice_id_ ? Json(*voice_id_) : Json(nullptr);
  return out;
}

// The layout is written by hand and only the values go through the JSON encoder, which escapes
// them. The strict handler throws on invalid UTF-8, so a caller must be ready for that, as
// write_to_file is.
std::string ConfigImpl::to_pretty_text() const {
  auto encode = [](const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::strict); };
  return "{\n  \"library_root_path\": " + encode(Json(library_root_path_)) +
         ",\n  \"voice_id\": " + encode(voice_id_ ? Json(*voice_id_) : Json(nullptr)) + "\n}";
}

Result<ConfigImpl> ConfigImpl::read_from_file(const std::filesystem::path& path) {
  auto text = read_whole_file(path);
  if (!text) return std::unexpected(text.error());
  if (!is_valid_utf8(*text)) {
    return std::unexpected(Error::io_custom("InvalidData", "stream did not contain valid UTF-8"));
  }
  Json parsed;
  try {
    parsed = Json::parse(*text);
  } catch (const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    auto pos = what.find("syntax error");
    // Drops the library's prefix before "syntax error"; a message without those words is kept
    // whole.
    return std::unexpected(json_error(pos == std::string::npos ? what : what.substr(pos), e.byte, *text));
  }
  auto config = from_json(parsed);
  // A wrong or missing field has no byte offset, so the end of the text is given as its position.
  if (!config) return std::unexpected(json_error(config.error(), text->size(), *text));
  return std::move(*config);
}

// Without a home directory the library path is relative. A home path that is not UTF-8 gives an
// empty one, since to_pretty_text could not encode it.
ConfigImpl ConfigImpl::default_config() {
  auto home = home_dir();
  if (!home) return ConfigImpl("quillora", std::nullopt);
  std::string joined = (*home / "quillora").string();
  if (!is_valid_utf8(joined)) return ConfigImpl("", std::nullopt);
  return ConfigImpl(std::move(joined), std::nullopt);
}

ConfigImpl ConfigImpl::read_from_file_or_default(const std::filesystem::path& path) {
  auto config = read_from_file(path);
  if (config) return std::move(*config);
  // A missing file takes this way too, like a damaged one. The defaults are only returned, not
  // written to the path.
  std::string line = "failed to open the config file from " + debug_quote(path.string()) + " because " +
                     config.error().debug() + ". using default";
  write_to_stderr(line);
  return default_config();
}

Result<> write_config_dir_file(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::path parent = path.parent_path();
  // A bare file name has no parent, and so no directory to create.
  if (!parent.empty()) {
    std::error_code ec;
    bool exists = std::filesystem::exists(parent, ec);
    if (!exists) {
      std::filesystem::create_directories(parent, ec);
      if (ec) return std::unexpected(Error::io_from_errno(ec.value()));
      std::string line = "created missing directories: " + debug_quote(parent.string()) + "\n";
      write_to_stderr(line);
    }
  }
  return write_whole_file(path, text);
}

Result<> ConfigImpl::write_to_file(const std::filesystem::path& path) const {
  std::string text;
  try {
    // Encoding comes before any work on the disk, so a value that cannot be encoded leaves the
    // existing file as it was.
    text = to_pretty_text();
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(Error::json(debug_quote(e.what())));
  }
  return write_config_dir_file(path, text);
}

}  // namespace quillora
