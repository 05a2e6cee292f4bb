// Commands for developers and for trying the interface: developer tools, a
// test context menu, greetings and a command that always fails.
#pragma once

#include <filesystem>
#include <memory>

#include "commands/dispatcher.hpp"
#include "domain/audio/audio_player.hpp"
#include "domain/speech/synthesiser.hpp"

namespace quillora {

// The test context menu, registered by its first use.
struct MyContextMenu {
  std::shared_ptr<PopupMenu> menu;
};

// "Hello, <name>! You've been greeted from C++!"
std::string greeting(std::string_view name);

CommandResult<> toggle_devtools(AppHandle& handle);
CommandResult<> show_context_menu(AppHandle& handle, Window* window);
CommandResult<> greet(const std::string& name);
// Queues the greeting behind speech in progress, with the current voice.
CommandResult<> greet_in_english(CommandEnvTts& tts, const std::string& name);

// $HOME/quillora/quillora-eiken-1-01.quillora.zip, whatever the settings say.
Result<std::filesystem::path> test_library_path();
// Says it was called on standard output, plays the test library's first
// recording when there is one, and fails: "done" when everything worked.
CommandResult<> return_error(AudioPlayer& player);

}  // namespace quillora
