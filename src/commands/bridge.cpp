/*
 * Carries a page's call to a native dialog or to the dispatcher, and brings the answer back
 * through one Reply. The generated script gives the page its invoke function, which hands the
 * command, arguments and key to the transport. The host checks that key with key_matches before it
 * uses call, which does not check it itself. Dialog options are read leniently: a missing or
 * misshapen one falls back to a default instead of failing the call.
 */
#include "commands/bridge.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>

#include "base/fatal.hpp"

namespace quillora {

std::string random_bridge_key() {
  // The kernel's generator: blocks only until it has been seeded once after
  // boot, and sixteen bytes come whole from a single call once it has.
  unsigned char bytes[16];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since retrying without progress could loop forever.
    if (got <= 0) fatal("failed to generate the bridge key");
    filled += static_cast<std::size_t>(got);
  }
  std::string key;
  char hex[3];
  for (unsigned char b : bytes) {
    // Two digits per byte keep leading zeros (10 becomes "0a"), so the key is always 32
    // characters; the third char of hex holds the NUL.
    std::snprintf(hex, sizeof hex, "%02x", b);
    key += hex;
  }
  return key;
}

// The dispatcher and app are held by reference and must outlive the bridge. The key is drawn once
// and stays the same for the bridge's life.
Bridge::Bridge(const Dispatcher& dispatcher, AppHandle& app, FolderPicker pick_folder, FileDialogs file_dialogs)
    : dispatcher_(dispatcher),
      app_(app),
      pick_folder_(std::move(pick_folder)),
      file_dialogs_(std::move(file_dialogs)),
      key_(random_bridge_key()) {}

bool Bridge::key_matches(std::string_view key) const {
  // Constant-time comparison: the key is a secret of the page.
  if (key.size() != key_.size()) return false;
  unsigned char diff = 0;
  // Differences gather in diff without an early exit, so the time taken does not show which
  // character was wrong.
  for (std::size_t i = 0; i < key.size(); ++i) diff |= static_cast<unsigned char>(key[i] ^ key_[i]);
  return diff == 0;
}

namespace {

// The page's dialog options, {"options": {...}}: a value or the fallback.
template <typename T>
T dialog_option(const Json& args, const char* key, T fallback) {
  // args is const, and operator[] on a const object needs the key to exist, so contains has to
  // come first.
  if (!args.is_object() || !args.contains("options") || !args["options"].is_object()) return fallback;
  const Json& options = args["options"];
  auto it = options.find(key);
  if (it == options.end()) return fallback;
  if constexpr (std::is_same_v<T, bool>) {
    return it->is_boolean() ? it->get<bool>() : fallback;
  } else {
    return it->is_string() ? it->get<std::string>() : fallback;
  }
}

}  // namespace

std::vector<FileFilter> dialog_filters(const Json& args) {
  std::vector<FileFilter> filters;
  if (!args.is_object() || !args.contains("options") || !args["options"].is_object()) return filters;
  auto list = args["options"].find("filters");
  if (list == args["options"].end() || !list->is_array()) return filters;
  for (const Json& item : *list) {
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string() || !item.contains("extensions") ||
        !item["extensions"].is_array()) {
      continue;
    }
    FileFilter filter{item["name"].get<std::string>(), {}};
    for (const Json& extension : item["extensions"]) {
      if (extension.is_string() && !extension.get<std::string>().empty()) {
        filter.extensions.push_back(extension.get<std::string>());
      }
    }
    // A filter left with no usable extension is dropped whole: {"name": "A", "extensions": ["",
    // 7]} adds nothing. If none remain, the dialog offers every file.
    if (!filter.extensions.empty()) filters.push_back(std::move(filter));
  }
  return filters;
}

void Bridge::call(std::string command, Json args, Window* window, Reply reply) const {
  // Holds its own copy of reply, so a picker may answer after call has returned. A cancelled
  // dialog becomes JSON null.
  auto answer = [reply](std::optional<std::string> chosen) { reply(chosen ? Json(*chosen) : Json(nullptr)); };
  if (command == kPickFolderFunction) {
    // Only an explicit "directory": false asks for a file: the folder picker's
    // callers have always sent true.
    if (!dialog_option(args, "directory", true)) {
      // Without a picker the page still gets null, so its promise does not stay pending.
      if (!file_dialogs_.pick_file) return answer(std::nullopt);
      return file_dialogs_.pick_file(dialog_filters(args), answer);
    }
    if (!pick_folder_) return answer(std::nullopt);
    return pick_folder_(answer);
  }
  if (command == kPickSaveFunction) {
    if (!file_dialogs_.pick_save) return answer(std::nullopt);
    return file_dialogs_.pick_save(dialog_option(args, "defaultPath", std::string()), answer);
  }
  // command is copied rather than moved because the refusal below still needs it after inv is
  // gone. Arguments that are not an object become an empty one.
  Invocation inv{command, args.is_object() ? std::move(args) : Json::object(), &app_, window};
  if (!dispatcher_.dispatch(std::move(inv), reply)) reply(std::unexpected(Json(command_not_found(command))));
}

// An empty body resolves to null, and a reply that is not ok rejects with the parsed body. The
// property cannot be redefined, so running the script twice in one page throws.
std::string bridge_script(std::string_view key, std::string_view transport) {
  // Dumping as JSON yields a quoted, escaped literal; transport is inserted unchanged as code.
  std::string key_literal = Json(std::string(key)).dump();
  return "(function () {\n"
         "  'use strict';\n"
         "  const key = " +
         key_literal +
         ";\n"
         "  const transport = " +
         std::string(transport) +
         ";\n"
         "  const invoke = function (command, args, options) {\n"
         "    void options;\n"
         "    return transport(String(command), args === undefined ? {} : args, key).then(function (r) {\n"
         "      const value = r.body === '' ? null : JSON.parse(r.body);\n"
         "      if (r.ok) return value;\n"
         "      throw value;\n"
         "    });\n"
         "  };\n"
         "  Object.defineProperty(window, '__QUILLORA__', {\n"
         "    value: Object.freeze({ invoke: invoke }), writable: false, configurable: false });\n"
         "})();\n";
}

}  // namespace quillora
