// The table of every command the page may call, in one place.
#include "commands/config.hpp"
#include "commands/load_library_files.hpp"
#include "commands/state.hpp"

namespace quillora {

Dispatcher make_application_dispatcher() {
  using namespace arg;
  std::vector<CommandEntry> commands;
  commands.push_back(sync_command<load_config>("load_config", Handle{}, Shared<CommandEnvConfig>{"config"}));
  commands.push_back(sync_command<save_config>("save_config", Handle{}, Shared<CommandEnvConfig>{"config"},
                                               FromJson<SaveConfigRequest>{"req"}));
  commands.push_back(
      sync_command<load_library_files>("load_library_files", Handle{}, FromJson<LoadLibraryFileRequest>{"req"}));
  return Dispatcher(std::move(commands));
}

}  // namespace quillora
