/*
 * Lets a developer try the window, speech and playback by hand. The two greeting commands share
 * one text, returned to the page or spoken. The playback check goes from a fixed path through the
 * library zip to the player, and each step that fails ends the call with its own message. The
 * context menu lives in the registry, so later calls reuse the one the first call built.
 */
#include "commands/debug.hpp"

#include <cstdio>

#include "base/dirs.hpp"
#include "base/fatal.hpp"
#include "base/registry.hpp"
#include "domain/library/library_zip.hpp"

namespace quillora {

std::string greeting(std::string_view name) {
  return "Hello, " + std::string(name) + "! You've been greeted from C++!";
}

CommandResult<> toggle_devtools(AppHandle& handle) {
  // The main window, whichever window called.
  auto window = handle.get_webview_window("main");
  if (!window) return std::unexpected(CommandError::generic("failend to find main webview"));
  if (window->is_devtools_open()) {
    window->close_devtools();
  } else {
    window->open_devtools();
  }
  return nullptr;
}

CommandResult<> show_context_menu(AppHandle& handle, Window* window) {
  Registry& registry = handle.registry();
  auto registered = registry.try_get<MyContextMenu>();
  // The first call finds nothing registered and builds the menu; later calls take the shared
  // pointer from the registry.
  std::shared_ptr<PopupMenu> menu = registered ? registered->menu : handle.create_menu({"item1", "item2"});
  // Building the menu is not expected to fail; if it does, nothing sensible is left to do.
  if (!menu) fatal("failed to build the context menu");
  // Without a calling window nothing pops up, but a new menu is still registered below.
  if (window) window->popup_menu(*menu);
  if (!registered) registry.manage(std::make_shared<MyContextMenu>(MyContextMenu{menu}));
  return nullptr;
}

CommandResult<> greet(const std::string& name) { return Json(greeting(name)); }

CommandResult<> greet_in_english(CommandEnvTts& tts, const std::string& name) {
  std::string text = greeting(name);
  // The lock stays held until the function returns, so it covers the whole speak call.
  auto synthesiser = tts.tts.lock();
  if (auto spoken = (*synthesiser)->speak(text, false); !spoken) {
    return std::unexpected(CommandError::generic("Failed to speak: " + spoken.error().debug));
  }
  return nullptr;
}

Result<std::filesystem::path> test_library_path() {
  auto home = home_dir();
  if (!home) return std::unexpected(Error::io_custom("NotFound", "the home directory could not be found"));
  return *home / "quillora" / "quillora-eiken-1-01.quillora.zip";
}

CommandResult<> return_error(AudioPlayer& player) {
  std::fputs("return error was called\n", stdout);
  std::fflush(stdout);

  auto path = test_library_path();
  if (!path) return std::unexpected(CommandError::generic("Failed to get library: " + path.error().debug()));
  LibraryZip zip(*path);
  auto library = zip.get_library();
  if (!library) return std::unexpected(CommandError::generic("Failed to get library: " + library.error().debug()));
  // front() on an empty vector is undefined behaviour, so a library without sentences is refused
  // before the first one is read.
  if (library->sentence_infos.empty()) {
    return std::unexpected(CommandError::generic("the test library has no sentence"));
  }
  // A present but empty audio path marks a sentence without a recording.
  const auto& audio_path = library->sentence_infos.front().audio_path;
  // A missing or empty path skips playback without an error of its own, so the call still ends
  // with "done" below.
  if (audio_path && !audio_path->empty()) {
    auto content = zip.get_content(*audio_path);
    if (!content) return std::unexpected(CommandError::generic("Failed to get content: " + content.error().debug()));
    player.play_from_start(std::move(*content));
  }
  return std::unexpected(CommandError::generic("done"));
}

}  // namespace quillora
