// A loopback HTTP listener that serves each connection on its own thread.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>

#include "base/unique_fd.hpp"
#include "hosts/devhost/http.hpp"

namespace quillora::devhost {

using RequestHandler = std::function<HttpResponse(const HttpRequest&)>;

class Listener {
 public:
  // Binds 127.0.0.1:port (0: a free port chosen by the system) and listens.
  static std::expected<Listener, std::string> open(std::uint16_t port);

  std::uint16_t port() const { return port_; }

  // Accepts connections on a thread of its own until the process ends; each
  // connection gets one request read, handled and answered, then is closed.
  // The listening socket moves to that thread.
  void serve_in_background(RequestHandler handler, HttpLimits limits = {});

 private:
  Listener(UniqueFd fd, std::uint16_t port) : fd_(std::move(fd)), port_(port) {}
  UniqueFd fd_;
  std::uint16_t port_;
};

}  // namespace quillora::devhost
