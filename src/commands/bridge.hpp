// The host side of the page's command bridge, shared by the window shell and
// the devhost: the per-process key, the shell's own functions (the folder
// picker), the dispatcher, and the "Command x not found" refusal.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/app_handle.hpp"
#include "commands/dispatcher.hpp"

namespace quillora {

// Answers the folder picker: the chosen folder, or nothing when cancelled.
using FolderPicker = std::function<void(std::function<void(std::optional<std::string>)> done)>;

// A choice of file kinds an open dialog offers: its name and the extensions
// (without the dot, any letter case) of the files it shows.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
  bool operator==(const FileFilter&) const = default;
};

// The page's {"options": {"filters": [{"name", "extensions": [...]}, ...]}};
// a filter of the wrong shape is left out.
std::vector<FileFilter> dialog_filters(const Json& args);

// Answers a file dialog: the chosen file, or nothing when cancelled. An open
// dialog gets the filters it offers (none: every file), a save dialog the
// file name it suggests.
using FilePicker =
    std::function<void(const std::vector<FileFilter>& filters, std::function<void(std::optional<std::string>)> done)>;
using SavePicker =
    std::function<void(const std::string& suggested_name, std::function<void(std::optional<std::string>)> done)>;

// The dialogs for files besides the folder picker; a missing one answers nothing.
struct FileDialogs {
  FilePicker pick_file;  // one existing file to read
  SavePicker pick_save;  // a file to write, which may exist
};

// The name under which the page calls the folder picker, with
// {"options": {"directory": true, ...}}; it resolves with a path or null.
// With "directory": false it opens one file instead.
inline constexpr std::string_view kPickFolderFunction = "plugin:dialog|open";
// The save dialog, with {"options": {"defaultPath": name}}; a path or null.
inline constexpr std::string_view kPickSaveFunction = "plugin:dialog|save";

class Bridge {
 public:
  Bridge(const Dispatcher& dispatcher, AppHandle& app, FolderPicker pick_folder, FileDialogs file_dialogs = {});

  // The random per-process key (128 bits, hex) that every call must carry.
  const std::string& key() const { return key_; }
  bool key_matches(std::string_view key) const;

  // Delivers one call. Sync commands answer before this returns; async
  // commands answer later from a runtime worker. The caller checks the key.
  void call(std::string command, Json args, Window* window, Reply reply) const;

 private:
  const Dispatcher& dispatcher_;
  AppHandle& app_;
  FolderPicker pick_folder_;
  FileDialogs file_dialogs_;
  std::string key_;
};

// 32 hex digits from the system's random source.
std::string random_bridge_key();

// The script that defines the page's call function,
// window.__QUILLORA__.invoke(command, args, options) -> Promise. `transport`
// is a JavaScript function expression (command, args, key) -> Promise of
// {ok: boolean, body: string} whose body is JSON text, parsed and never evaluated.
std::string bridge_script(std::string_view key, std::string_view transport);

}  // namespace quillora
