// A deliberately small HTTP/1.1 server side: one request per connection, the
// body framed by Content-Length only, bounded sizes, every malformed request
// answered with a status instead of a crash.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillora::devhost {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method;
  std::string target;  // as sent, e.g. "/__bridge/load_config?x=1"
  std::string path;    // the target without query and fragment, not decoded
  HeaderList headers;  // names in lower case, values trimmed
  std::string body;

  // The value of the header with this lower-case name, if present.
  std::optional<std::string_view> header(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  HeaderList headers;
  std::string body;
  bool omit_body = false;  // HEAD: headers (with the body's length) only

  static HttpResponse text(int status, std::string body);
  static HttpResponse json(int status, std::string body);
};

struct HttpLimits {
  std::size_t max_head_bytes = 64 * 1024;
  std::size_t max_body_bytes = 16 * 1024 * 1024;
};

// Why a request is not served: the status to answer with (0: the peer went
// away or said nothing, so there is no one to answer) and a short reason.
struct HttpRefusal {
  int status;
  std::string reason;
};

// Parses the request line and the header fields (the text before the blank line).
std::expected<HttpRequest, HttpRefusal> parse_request_head(std::string_view head);

// The number of body bytes the parsed head announces (0 without Content-Length).
std::expected<std::size_t, HttpRefusal> body_length(const HttpRequest& request, const HttpLimits& limits);

// Reads one whole request from a connected socket.
std::expected<HttpRequest, HttpRefusal> read_request(int fd, const HttpLimits& limits);

// Writes the response with Content-Length and "Connection: close"; false when the peer is gone.
bool write_response(int fd, const HttpResponse& response);

// "%41b" -> "Ab"; nothing for a malformed escape.
std::optional<std::string> percent_decode(std::string_view text);

std::string_view reason_phrase(int status);

}  // namespace quillora::devhost
