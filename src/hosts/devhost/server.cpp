/*
 * Accepts loopback connections and answers one request on each. Listener::open binds the socket,
 * and serve_in_background moves it to a detached accept thread, which starts a detached thread per
 * connection. The handler and the connection count are shared by pointer, so they live as long as
 * any thread that uses them. Call serve_in_background once per Listener, because it takes the
 * socket away; port() still works afterwards.
 */
#include "hosts/devhost/server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>

namespace quillora::devhost {

namespace {

// More simultaneous connections than a browser and a test runner open together.
constexpr int kMaxConnections = 128;
// A client that sends nothing for this long loses its connection.
constexpr int kIdleSeconds = 30;

void set_timeout(int fd, int option, std::chrono::milliseconds timeout) {
  // A timeval needs whole seconds and the rest in microseconds: 500 ms becomes 0 and 500000.
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

// Closes after the response went out: stop sending, then read what the client
// may still send (briefly) so that closing does not reset the connection
// before the client has read the response.
void close_gracefully(UniqueFd fd) {
  ::shutdown(fd.get(), SHUT_WR);
  set_timeout(fd.get(), SO_RCVTIMEO, std::chrono::milliseconds(500));
  char sink[4096];
  std::size_t drained = 0;
  // The byte limit ends the drain for a client that keeps sending, as the 500 ms timeout applies
  // to each recv and not to the whole loop.
  while (drained < 256 * 1024) {
    ssize_t n = ::recv(fd.get(), sink, sizeof sink, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    drained += static_cast<std::size_t>(n);
  }
}

// An exception leaving a connection thread would terminate the process, so it becomes a 500 here.
HttpResponse handle_safely(const RequestHandler& handler, const HttpRequest& request) {
  try {
    return handler(request);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "devhost: %s %s failed: %s\n", request.method.c_str(), request.path.c_str(), e.what());
    return HttpResponse::text(500, "internal error\n");
  }
}

void serve_connection(UniqueFd fd, const RequestHandler& handler, const HttpLimits& limits) {
  set_timeout(fd.get(), SO_RCVTIMEO, std::chrono::seconds(kIdleSeconds));
  set_timeout(fd.get(), SO_SNDTIMEO, std::chrono::seconds(kIdleSeconds));
  auto request = read_request(fd.get(), limits);
  if (!request) {
    // Status 0 means there is nothing to answer; the descriptor closes as fd goes out of scope.
    if (request.error().status == 0) return;
    write_response(fd.get(), HttpResponse::text(request.error().status, request.error().reason + "\n"));
  } else {
    HttpResponse response = handle_safely(handler, *request);
    // The handler answers HEAD like GET, and the body is left out only when writing.
    if (request->method == "HEAD") response.omit_body = true;
    write_response(fd.get(), response);
  }
  close_gracefully(std::move(fd));
}

}  // namespace

std::expected<Listener, std::string> Listener::open(std::uint16_t port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return std::unexpected(std::string("socket: ") + std::strerror(errno));
  // SO_REUSEADDR lets a restarted process bind its port while old connections are still in
  // TIME_WAIT.
  int one = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return std::unexpected("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno));
  }
  if (::listen(fd.get(), SOMAXCONN) != 0) return std::unexpected(std::string("listen: ") + std::strerror(errno));
  // For port 0 the system picks the number at bind, so the real port has to be read back.
  socklen_t length = sizeof address;
  if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return std::unexpected(std::string("getsockname: ") + std::strerror(errno));
  }
  return Listener(std::move(fd), ntohs(address.sin_port));
}

void Listener::serve_in_background(RequestHandler handler, HttpLimits limits) {
  auto shared_handler = std::make_shared<const RequestHandler>(std::move(handler));
  auto open_connections = std::make_shared<std::atomic<int>>(0);
  std::thread([fd = std::move(fd_), shared_handler, open_connections, limits]() mutable {
    for (;;) {
      UniqueFd connection(::accept4(fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!connection) {
        // With descriptors or memory used up, accept would fail again at once and spin, so the
        // thread pauses. Other errors are retried directly.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        continue;
      }
      // fetch_add returns the count before the increase: 127 admits the 128th connection, while
      // 128 is refused and the increase undone.
      if (open_connections->fetch_add(1) >= kMaxConnections) {
        open_connections->fetch_sub(1);
        write_response(connection.get(), HttpResponse::text(503, "too many connections\n"));
        continue;
      }
      // The slot is already counted here, so a failed thread start must give it back just as a
      // finished connection does.
      try {
        std::thread([connection = std::move(connection), shared_handler, open_connections, limits]() mutable {
          serve_connection(std::move(connection), *shared_handler, limits);
          open_connections->fetch_sub(1);
        }).detach();
      } catch (const std::system_error&) {
        // No thread to serve it: the connection closes unanswered.
        open_connections->fetch_sub(1);
      }
    }
  }).detach();
}

}  // namespace quillora::devhost
