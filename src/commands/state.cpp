/*
 * Finds a command by its exact name and either runs it at once or posts it to the runtime; false
 * means that no name matched and reply was not called.
 */
#include "commands/state.hpp"

namespace quillora {

Dispatcher::Dispatcher(std::vector<CommandEntry> commands) : commands_(std::move(commands)) {}

bool Dispatcher::dispatch(Invocation inv, Reply reply) const {
  for (const auto& entry : commands_) {
    if (entry.name != inv.command) continue;
    if (!entry.async) {
      reply(entry.run(inv));
      return true;
    }
    // Copied so that the posted job does not refer back to commands_.
    auto run = entry.run;
    inv.app->runtime().post([run, inv = std::move(inv), reply = std::move(reply)]() mutable { reply(run(inv)); });
    return true;
  }
  return false;
}

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace quillora
