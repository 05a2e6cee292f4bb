/*
 * Answers one parsed HTTP request: handle checks the Host header, then lets method and path choose
 * between a command call and an embedded asset. HTML pages go out with a script holding the bridge
 * key, and call_command expects that key back in a header. Commands run on the event loop's thread
 * while the connection thread blocks on a future. The handling methods are const and change no
 * member, as several connection threads use one Routes at a time.
 */
#include "hosts/devhost/routes.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <mutex>

#include "hosts/common/assets.hpp"
#include "hosts/devhost/page.hpp"

namespace quillora::devhost {

namespace {

std::string to_json_text(const Json& value) {
  // Text that is not valid UTF-8 (a file name, say) is replaced, not fatal.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

HttpResponse json_string(int status, std::string_view message) {
  return HttpResponse::json(status, to_json_text(Json(std::string(message))));
}

// HTTP requires a 405 to carry Allow, naming the methods the path does take.
HttpResponse method_not_allowed(std::string allowed) {
  HttpResponse response = HttpResponse::text(405, "method not allowed\n");
  response.headers.emplace_back("Allow", std::move(allowed));
  return response;
}

}  // namespace

bool is_loopback_host(std::string_view host) {
  std::string_view name = host;
  // "localhost:8080" splits into name and port. "localhost:" is refused for its empty port, and
  // "[::1]" because "1]" after the last colon is not a number.
  if (auto colon = host.rfind(':'); colon != std::string_view::npos) {
    std::string_view port = host.substr(colon + 1);
    if (port.empty() || port.find_first_not_of("0123456789") != std::string_view::npos) return false;
    name = host.substr(0, colon);
  }
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  auto is = [&](std::string_view expected) {
    // The sizes must be compared first, since std::equal takes its length from name alone and
    // would read past a shorter expected text.
    return name.size() == expected.size() &&
           std::equal(name.begin(), name.end(), expected.begin(), [&](char a, char b) { return lower(a) == b; });
  };
  return is("127.0.0.1") || is("localhost");
}

// The script is built once and reused for each page. The bridge and the loop are kept by
// reference, so both must outlive this object.
Routes::Routes(const Bridge& bridge, EventLoop& loop)
    : bridge_(bridge), loop_(loop), script_(bridge_script(bridge.key(), kFetchTransport)) {}

HttpResponse Routes::handle(const HttpRequest& request) const {
  auto host = request.header("host");
  if (!host || !is_loopback_host(*host)) return HttpResponse::text(403, "the host must be 127.0.0.1 or localhost\n");
  bool bridge_path = request.path.starts_with(kBridgePrefix);
  if (request.method == "POST") {
    if (!bridge_path) return method_not_allowed("GET, HEAD");
    return call_command(request);
  }
  if (request.method == "GET" || request.method == "HEAD") {
    if (bridge_path) return method_not_allowed("POST");
    return serve_asset(request);
  }
  return method_not_allowed(bridge_path ? "POST" : "GET, HEAD");
}

HttpResponse Routes::call_command(const HttpRequest& request) const {
  auto key = request.header("x-bridge-key");
  if (!key || !bridge_.key_matches(*key)) return json_string(403, "missing or wrong bridge key");

  // The substr relies on handle having matched kBridgePrefix before calling here.
  auto command = percent_decode(std::string_view(request.path).substr(kBridgePrefix.size()));
  if (!command) return json_string(400, "malformed command name in the path");

  Json args = Json::object();
  if (!request.body.empty()) {
    // With exceptions off, malformed JSON yields a discarded value, which is_object() refuses
    // along with arrays and plain values. An empty body keeps the {} set above.
    args = Json::parse(request.body, nullptr, false);
    if (!args.is_object()) return json_string(400, "the request body must be a JSON object of arguments");
  }

  Outcome outcome = deliver(std::move(*command), std::move(args));
  if (outcome) return HttpResponse::json(200, to_json_text(*outcome));
  return HttpResponse::json(400, to_json_text(outcome.error()));
}

Outcome Routes::deliver(std::string command, Json args) const {
  // The connection thread waits while the loop thread runs the call; the
  // async command answers later from a runtime worker.
  auto answer = std::make_shared<std::promise<Outcome>>();
  // A second set_value would throw, for example when a command has replied and then throws. The
  // flag keeps the first answer and drops later ones.
  auto answered = std::make_shared<std::once_flag>();
  auto reply = [answer, answered](Outcome outcome) {
    std::call_once(*answered, [&] { answer->set_value(std::move(outcome)); });
  };
  auto result = answer->get_future();
  loop_.post([this, command = std::move(command), args = std::move(args), reply]() mutable {
    try {
      // The command is not moved because the catch block still names it. The null argument is
      // where the window host passes its Window.
      bridge_.call(command, std::move(args), nullptr, reply);
    } catch (const std::exception& e) {
      // The loop goes on, as the application's does; the caller learns of the failure.
      std::fprintf(stderr, "command %s failed: %s\n", command.c_str(), e.what());
      // Without this answer the connection thread would wait in result.get() forever.
      reply(std::unexpected(Json("command " + command + " failed: " + e.what())));
    }
  });
  // Never call deliver on the loop thread: it would wait here for a task that only it can run.
  return result.get();
}

HttpResponse Routes::serve_asset(const HttpRequest& request) const {
  auto asset = resolve_asset(request.path);
  if (!asset) return HttpResponse::text(404, "not found\n");
  // no-store keeps a browser from showing a stored page whose script carries an earlier process's
  // key.
  HttpResponse response{200, {{"Content-Type", asset->content_type}, {"Cache-Control", "no-store"}}, {}};
  if (asset->content_type == "text/html") {
    response.body = inject_script(asset->body, script_);
  } else {
    response.body = std::move(asset->body);
  }
  return response;
}

}  // namespace quillora::devhost
