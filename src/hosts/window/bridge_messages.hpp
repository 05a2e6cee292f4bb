// What travels between the page's script and the window shell: the message
// the page posts to the application's scheme, the checks before a call reaches the dispatcher, and the
// reply text the page parses. Pure: no GTK or WebKit here.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "commands/bridge.hpp"
#include "commands/dispatcher.hpp"
#include "hosts/window/app_uri.hpp"

namespace quillora::gtk {

// The path of the application's scheme the page posts its calls to.
inline constexpr std::string_view kBridgePath = "/__bridge";

// The transport handed to bridge_script: posts the call as JSON text to the
// scheme's bridge path and parses the answer, the reply text, as JSON;
// neither side evaluates what it receives. fetch is taken when the script
// runs, at document start.
inline std::string bridge_transport() {
  std::string script = "(function () {\n    const send = window.fetch.bind(window);\n    const path = ";
  script += Json(std::string(kBridgePath)).dump();
  script += R"JS(;
    return function (command, args, key) {
      const call = JSON.stringify({ command: command, args: args, key: key });
      return send(path, { method: 'POST', body: call }).then(function (answer) { return answer.json(); });
    };
  })())JS";
  return script;
}

struct BridgeMessage {
  std::string command;
  Json args = Json::object();
  std::string key;
};

// Reads the JSON text the transport posted: an object with the string fields
// "command" and "key" and any "args" (absent counts as {}).
inline std::expected<BridgeMessage, std::string> parse_bridge_message(std::string_view text) {
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::unexpected("the message is not a JSON object");
  auto command = value.find("command");
  auto key = value.find("key");
  if (command == value.end() || !command->is_string()) return std::unexpected("the message has no command name");
  if (key == value.end() || !key->is_string()) return std::unexpected("the message has no key");
  BridgeMessage message;
  message.command = command->get<std::string>();
  message.key = key->get<std::string>();
  if (auto args = value.find("args"); args != value.end() && !args->is_null()) message.args = *args;
  return message;
}

// Why a call must not reach the dispatcher, or nothing when it may: the page
// showing must be ours and the message must carry the per-process key.
inline std::optional<std::string> refuse_bridge_call(const BridgeMessage& message, std::string_view page_uri,
                                                     const Bridge& bridge) {
  if (!is_app_uri(page_uri)) return "bridge call refused: the page is not the application's";
  if (!bridge.key_matches(message.key)) return "bridge call refused: wrong bridge key";
  return std::nullopt;
}

// The reply text: {"ok": <success>, "body": <the result or rejection value as JSON text>}.
// Text that is not valid UTF-8 is replaced rather than failing the reply.
inline std::string reply_envelope(const Outcome& outcome) {
  const Json& value = outcome ? *outcome : outcome.error();
  constexpr auto replace = Json::error_handler_t::replace;
  Json envelope = Json::object();
  envelope["ok"] = outcome.has_value();
  envelope["body"] = value.dump(-1, ' ', false, replace);
  return envelope.dump(-1, ' ', false, replace);
}

// The reply for a call refused before dispatch: a rejection with the reason as a JSON string.
inline std::string refusal_envelope(std::string_view reason) {
  return reply_envelope(std::unexpected(Json(std::string(reason))));
}

}  // namespace quillora::gtk
