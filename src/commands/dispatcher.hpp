// The command dispatcher: a table of named commands, each with the arguments
// it receives in order (JSON values, shared values, the application handle,
// the calling window), producing a JSON result or a rejection.
#pragma once

#include <concepts>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/json.hpp"
#include "base/registry.hpp"
#include "base/runtime.hpp"
#include "commands/app_handle.hpp"
#include "commands/command_errors.hpp"

namespace quillora {

// One call from the page.
struct Invocation {
  std::string command;
  Json args = Json::object();  // argument object: argument name -> value
  AppHandle* app = nullptr;
  Window* window = nullptr;  // the calling window; null when the host has none
};

// Ok: the JSON result. Err: the rejection value (a CommandError object or a string).
using Outcome = std::expected<Json, Json>;
using Reply = std::function<void(Outcome)>;

template <typename T = Json>
using CommandResult = std::expected<T, CommandError>;

namespace arg {
// A shared value from the registry, named `key` in refusals. The command receives T&.
template <typename T>
struct Shared {
  const char* key;
};
// The value under `key` in the argument object, decoded with T::from_json
// (or as a string). The command receives const T&.
template <typename T>
struct FromJson {
  const char* key;
};
// The application handle; the command receives AppHandle&.
struct Handle {};
// The calling window; the command receives Window* (null without one).
struct CallingWindow {};
}  // namespace arg

namespace detail {

template <typename T>
std::expected<T, std::string> decode_argument(const Json& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return decode_string(value);
  } else {
    return T::from_json(value);
  }
}

template <typename Param>
struct Producer;

template <typename T>
struct Producer<arg::Shared<T>> {
  using Value = std::shared_ptr<T>;
  static std::expected<Value, std::string> produce(const arg::Shared<T>& param, Invocation& inv) {
    auto value = inv.app->registry().template try_get<T>();
    if (!value) {
      return std::unexpected("state not managed for field `" + std::string(param.key) + "` on command `" + inv.command +
                             "`. You must call `.manage()` before using this command");
    }
    return value;
  }
  static T& pass(Value& v) { return *v; }
};

template <typename T>
struct Producer<arg::FromJson<T>> {
  using Value = T;
  static std::expected<Value, std::string> produce(const arg::FromJson<T>& param, Invocation& inv) {
    std::string prefix = "invalid args `" + std::string(param.key) + "` for command `" + inv.command + "`: ";
    auto it = inv.args.is_object() ? inv.args.find(param.key) : inv.args.end();
    if (!inv.args.is_object() || it == inv.args.end()) {
      return std::unexpected(prefix + "command " + inv.command + " missing required key " + param.key);
    }
    auto decoded = decode_argument<T>(*it);
    if (!decoded) return std::unexpected(prefix + decoded.error());
    return std::move(*decoded);
  }
  static const T& pass(Value& v) { return v; }
};

template <>
struct Producer<arg::Handle> {
  using Value = AppHandle*;
  static std::expected<Value, std::string> produce(const arg::Handle&, Invocation& inv) { return inv.app; }
  static AppHandle& pass(Value& v) { return *v; }
};

template <>
struct Producer<arg::CallingWindow> {
  using Value = Window*;
  static std::expected<Value, std::string> produce(const arg::CallingWindow&, Invocation& inv) { return inv.window; }
  static Window* pass(Value& v) { return v; }
};

// Produces the arguments one by one in order; the first that fails rejects the call.
template <auto Fn, typename... Params>
Outcome invoke(Invocation& inv, const std::tuple<Params...>& params) {
  std::tuple<std::optional<typename Producer<Params>::Value>...> values;
  std::string refusal;
  bool ok = true;
  auto produce_one = [&]<std::size_t I>() {
    if (!ok) return;
    using Param = std::tuple_element_t<I, std::tuple<Params...>>;
    auto produced = Producer<Param>::produce(std::get<I>(params), inv);
    if (!produced) {
      ok = false;
      refusal = std::move(produced.error());
      return;
    }
    std::get<I>(values).emplace(std::move(*produced));
  };
  [&]<std::size_t... I>(std::index_sequence<I...>) { (produce_one.template operator()<I>(), ...); }
  (std::index_sequence_for<Params...>{});
  if (!ok) return std::unexpected(Json(refusal));

  auto result = [&]<std::size_t... I>(std::index_sequence<I...>) {
    return Fn(Producer<Params>::pass(*std::get<I>(values))...);
  }
  (std::index_sequence_for<Params...>{});
  if (!result) return std::unexpected(result.error().to_json());
  try {
    return Json(std::move(*result));
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(Json(e.what()));
  }
}

}  // namespace detail

// Where a command runs. Window: on the calling (event-loop) thread, for work
// that is instant or must touch the window itself. AnyWorker: on any runtime
// worker, in no particular order. Each other place is one worker thread of its
// own, for one resource: calls to it run one at a time in the order they were
// dispatched, and a call that waits on one resource (a speech service that
// does not answer, a locked database, a slow library folder) holds up no call
// to another.
enum class RunsOn { Window, AnyWorker, Database, Settings, Libraries, Audio, Speech, Opener };

std::string_view runs_on_name(RunsOn where);

struct CommandEntry {
  std::string name;
  RunsOn runs_on = RunsOn::Window;
  std::function<Outcome(Invocation&)> run;
};

// A command that runs where `where` says.
template <auto Fn, typename... Params>
CommandEntry command_on(RunsOn where, std::string name, Params... params) {
  return {std::move(name), where,
          [params = std::tuple<Params...>(params...)](Invocation& inv) { return detail::invoke<Fn>(inv, params); }};
}

// A command that runs on the calling (event-loop) thread.
template <auto Fn, typename... Params>
CommandEntry sync_command(std::string name, Params... params) {
  return command_on<Fn>(RunsOn::Window, std::move(name), params...);
}

// A command that runs as a task on the async runtime.
template <auto Fn, typename... Params>
CommandEntry async_command(std::string name, Params... params) {
  return command_on<Fn>(RunsOn::AnyWorker, std::move(name), params...);
}

class Dispatcher {
 public:
  explicit Dispatcher(std::vector<CommandEntry> commands);

  // Runs the named command and answers through reply: on this thread for a
  // command that runs on the window's thread, otherwise from the worker that
  // ran it. Returns false, without answering, when no command has that name.
  bool dispatch(Invocation inv, Reply reply) const;
  // The command names, in the table's order.
  std::vector<std::string> names() const;
  // Where the named command runs; nullopt for a name the table does not hold.
  std::optional<RunsOn> runs_on(std::string_view name) const;

 private:
  class Lanes;
  std::vector<CommandEntry> commands_;
  // One worker thread per resource, started when its first call comes; ended
  // (after the calls already handed over) with the last copy of the dispatcher.
  std::shared_ptr<Lanes> lanes_;
};

// "Command x not found": how the shell rejects a name the dispatcher did not handle.
std::string command_not_found(std::string_view name);

// The dispatcher with every command of the application.
Dispatcher make_application_dispatcher();

}  // namespace quillora
