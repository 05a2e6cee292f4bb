#include "commands/dispatcher.hpp"

#include <exception>

namespace quillora {

Dispatcher::Dispatcher(std::vector<CommandEntry> commands) : commands_(std::move(commands)) {}

namespace {

// A command that throws (out of memory, a library's own exception) fails its
// call; the exception never reaches the event loop or a worker thread, where
// it would end the process and leave the page waiting.
Outcome run_command(const CommandEntry& entry, Invocation& inv) {
  try {
    return entry.run(inv);
  } catch (const std::exception& e) {
    return std::unexpected(Json("command " + entry.name + " failed: " + e.what()));
  }
}

}  // namespace

bool Dispatcher::dispatch(Invocation inv, Reply reply) const {
  for (const auto& entry : commands_) {
    if (entry.name != inv.command) continue;
    if (!entry.async) {
      reply(run_command(entry, inv));
      return true;
    }
    inv.app->runtime().post(
        [entry, inv = std::move(inv), reply = std::move(reply)]() mutable { reply(run_command(entry, inv)); });
    return true;
  }
  return false;
}

std::vector<std::string> Dispatcher::names() const {
  std::vector<std::string> out;
  for (const auto& entry : commands_) out.push_back(entry.name);
  return out;
}

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace quillora
