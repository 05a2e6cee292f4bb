// The devhost's command line:
//   quillora-devhost [--port N] [--speech system|fake] [--audio system|null]
//                    [--no-config-dir] [--pick-folder PATH] [--pick-file PATH]... [--pick-save PATH]
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillora::devhost {

struct Options {
  std::uint16_t port = 0;  // 0: any free port
  bool fake_speech = false;
  bool null_audio = false;
  bool no_config_dir = false;
  std::optional<std::string> pick_folder;  // absent: the folder picker answers nothing
  // The open-file dialog's answers, one per dialog in turn (the last again
  // once all were given); empty: nothing.
  std::vector<std::string> pick_files;
  std::optional<std::string> pick_save;  // the save dialog's answer; absent: nothing
};

// Reads the arguments after the program name; the error says what is wrong.
std::expected<Options, std::string> parse_options(std::span<const char* const> args);

extern const char* const kUsage;

}  // namespace quillora::devhost
