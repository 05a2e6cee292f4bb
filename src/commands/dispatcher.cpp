#include "commands/dispatcher.hpp"

#include <exception>
#include <map>
#include <mutex>

namespace quillora {

std::string_view runs_on_name(RunsOn where) {
  switch (where) {
    case RunsOn::Window:
      return "window";
    case RunsOn::AnyWorker:
      return "any worker";
    case RunsOn::Database:
      return "database";
    case RunsOn::Settings:
      return "settings";
    case RunsOn::Libraries:
      return "libraries";
    case RunsOn::Audio:
      return "audio";
    case RunsOn::Speech:
      return "speech";
    case RunsOn::Opener:
      return "opener";
  }
  return "?";
}

class Dispatcher::Lanes {
 public:
  // The one-thread runtime of a resource, started on first use.
  Runtime& lane(RunsOn where) {
    std::lock_guard lock(mutex_);
    auto& lane = lanes_[where];
    if (!lane) lane = std::make_unique<Runtime>(1);
    return *lane;
  }

 private:
  std::mutex mutex_;
  std::map<RunsOn, std::unique_ptr<Runtime>> lanes_;
};

Dispatcher::Dispatcher(std::vector<CommandEntry> commands)
    : commands_(std::move(commands)), lanes_(std::make_shared<Lanes>()) {}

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
    AppHandle* app = inv.app;
    auto task = [entry, inv = std::move(inv), reply = std::move(reply)]() mutable { reply(run_command(entry, inv)); };
    switch (entry.runs_on) {
      case RunsOn::Window:
        task();
        break;
      case RunsOn::AnyWorker:
        app->runtime().post(std::move(task));
        break;
      default:
        lanes_->lane(entry.runs_on).post(std::move(task));
        break;
    }
    return true;
  }
  return false;
}

std::optional<RunsOn> Dispatcher::runs_on(std::string_view name) const {
  for (const auto& entry : commands_) {
    if (entry.name == name) return entry.runs_on;
  }
  return std::nullopt;
}

std::vector<std::string> Dispatcher::names() const {
  std::vector<std::string> out;
  for (const auto& entry : commands_) out.push_back(entry.name);
  return out;
}

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace quillora
