// What the devhost answers: bridge calls under /__bridge/ and the embedded
// interface for everything else.
#pragma once

#include "commands/bridge.hpp"
#include "hosts/devhost/event_loop.hpp"
#include "hosts/devhost/http.hpp"

namespace quillora::devhost {

inline constexpr std::string_view kBridgePrefix = "/__bridge/";

class Routes {
 public:
  // Calls are delivered to `bridge` on the `loop` thread.
  Routes(const Bridge& bridge, EventLoop& loop);

  // Called on connection threads.
  HttpResponse handle(const HttpRequest& request) const;

 private:
  HttpResponse call_command(const HttpRequest& request) const;
  HttpResponse serve_asset(const HttpRequest& request) const;
  Outcome deliver(std::string command, Json args) const;

  const Bridge& bridge_;
  EventLoop& loop_;
  std::string script_;
};

// True when the Host header names this machine's loopback (127.0.0.1 or
// localhost, any port): a page served under another name that resolves to
// 127.0.0.1 (DNS rebinding) must not read the key or call commands.
bool is_loopback_host(std::string_view host);

}  // namespace quillora::devhost
