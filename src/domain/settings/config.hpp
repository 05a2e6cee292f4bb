// The user's settings: the library directory and the speech voice.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/guarded.hpp"
#include "base/json.hpp"

namespace quillora {

// The settings file's name in the configuration directory.
inline constexpr std::string_view kSettingsFileName = "config.json";

inline std::filesystem::path settings_file_in(const std::filesystem::path& config_dir) {
  return config_dir / kSettingsFileName;
}

// Replaces a file of the configuration directory whole (see
// write_whole_file), first creating the directory, and saying so on standard
// error, when it is missing.
Result<> write_config_dir_file(const std::filesystem::path& path, std::string_view text);

class Config {
 public:
  virtual ~Config() = default;
  virtual const std::string& library_root_path() const = 0;
  virtual std::optional<std::string> voice_id() const = 0;
  virtual Result<> write_to_file(const std::filesystem::path& path) const = 0;
  virtual std::unique_ptr<Config> clone() const = 0;
  virtual Json to_json() const = 0;
};

class ConfigImpl final : public Config {
 public:
  ConfigImpl() = default;
  ConfigImpl(std::string library_root_path, std::optional<std::string> voice_id)
      : library_root_path_(std::move(library_root_path)), voice_id_(std::move(voice_id)) {}

  static Result<ConfigImpl> read_from_file(const std::filesystem::path& path);
  static ConfigImpl default_config();
  static ConfigImpl read_from_file_or_default(const std::filesystem::path& path);
  // The wire and file shape: {"library_root_path": string, "voice_id": string or null}.
  static std::expected<ConfigImpl, std::string> from_json(const Json& value);

  const std::string& library_root_path() const override { return library_root_path_; }
  std::optional<std::string> voice_id() const override { return voice_id_; }
  Result<> write_to_file(const std::filesystem::path& path) const override;
  std::unique_ptr<Config> clone() const override { return std::make_unique<ConfigImpl>(*this); }
  Json to_json() const override;
  // The file's exact text: four lines, no final line break.
  std::string to_pretty_text() const;

  bool operator==(const ConfigImpl& other) const {
    return library_root_path_ == other.library_root_path_ && voice_id_ == other.voice_id_;
  }

 private:
  std::string library_root_path_;
  std::optional<std::string> voice_id_;
};

// The current settings, shared by the commands.
struct CommandEnvConfig {
  explicit CommandEnvConfig(std::unique_ptr<Config> initial) : config(std::move(initial)) {}
  Guarded<std::unique_ptr<Config>> config;
};

}  // namespace quillora
