/*
 * Reads one HTTP request from a socket and writes one response. read_request collects bytes up to
 * the blank line, passes the head to parse_request_head, lets body_length say how much follows and
 * reads just the remainder. A failing step ends the reading with an HttpRefusal, which carries the
 * status to answer with. Header names are lower-cased during parsing, and the later lookups depend
 * on that because they compare exactly.
 */
#include "hosts/devhost/http.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>

namespace quillora::devhost {

namespace {

bool is_token_char(unsigned char c) {
  // The unsigned parameter matters: isalnum is undefined for negative values, which a plain char
  // above 0x7f can have.
  return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return is_token_char(c); });
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

HttpRefusal bad_request(std::string reason) { return {400, std::move(reason)}; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL makes a closed peer show up as an error here instead of a SIGPIPE that would
    // end the process. send may accept only part of the data, hence the loop.
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Appends what the socket has to `buffer`; 0 at end of stream, -1 on error or timeout.
ssize_t receive_some(int fd, std::string& buffer, std::size_t at_most) {
  char chunk[16384];
  for (;;) {
    // at_most keeps the buffer within the caller's bound. Callers pass at least 1, since a request
    // for 0 bytes would return 0 and look like the end of the stream.
    ssize_t n = ::recv(fd, chunk, std::min(sizeof chunk, at_most), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) buffer.append(chunk, static_cast<std::size_t>(n));
    return n;
  }
}

}  // namespace

// The first of several equal names wins. The view points into this request and lasts only as long
// as its headers are unchanged.
std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

HttpResponse HttpResponse::text(int status, std::string body) {
  return {status, {{"Content-Type", "text/plain; charset=utf-8"}}, std::move(body)};
}

HttpResponse HttpResponse::json(int status, std::string body) {
  return {status, {{"Content-Type", "application/json"}}, std::move(body)};
}

std::expected<HttpRequest, HttpRefusal> parse_request_head(std::string_view head) {
  HttpRequest request;
  auto line_end = head.find("\r\n");
  std::string_view request_line = head.substr(0, line_end);
  std::string_view rest = line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);

  auto first_space = request_line.find(' ');
  auto second_space = first_space == std::string_view::npos ? first_space : request_line.find(' ', first_space + 1);
  // Exactly two spaces are accepted. In "GET /a HTTP/1.1" they stand at 3 and 6, so the target
  // starts at 4 and is 6 - 3 - 1 = 2 characters long.
  if (second_space == std::string_view::npos || request_line.find(' ', second_space + 1) != std::string_view::npos) {
    return std::unexpected(bad_request("malformed request line"));
  }
  std::string_view method = request_line.substr(0, first_space);
  std::string_view target = request_line.substr(first_space + 1, second_space - first_space - 1);
  std::string_view version = request_line.substr(second_space + 1);
  if (!is_token(method)) return std::unexpected(bad_request("malformed method"));
  // Only targets starting with a slash pass, so "*" and full URLs are refused, as are control
  // characters.
  if (target.empty() || target.front() != '/' ||
      std::any_of(target.begin(), target.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; })) {
    return std::unexpected(bad_request("the target must be an absolute path"));
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") {
    // "HTTP/2.0" is a known protocol in an unserved version and gets 505; "HTP/1.1" is no version
    // at all and gets 400.
    if (version.starts_with("HTTP/")) return std::unexpected(HttpRefusal{505, "only HTTP/1.0 and HTTP/1.1 are served"});
    return std::unexpected(bad_request("malformed protocol version"));
  }
  request.method = method;
  request.target = target;
  request.path = target.substr(0, target.find_first_of("?#"));

  while (!rest.empty()) {
    auto end = rest.find("\r\n");
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    if (line.empty()) continue;
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return std::unexpected(bad_request("malformed header field"));
    std::string_view name = line.substr(0, colon);
    std::string_view value = trim(line.substr(colon + 1));
    // A space is no token character, so "Host : x" is refused, and so is a continuation line that
    // begins with a blank.
    if (!is_token(name)) return std::unexpected(bad_request("malformed header field name"));
    if (std::any_of(value.begin(), value.end(), [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; })) {
      return std::unexpected(bad_request("control character in a header field"));
    }
    request.headers.emplace_back(lower(name), std::string(value));
  }
  return request;
}

std::expected<std::size_t, HttpRefusal> body_length(const HttpRequest& request, const HttpLimits& limits) {
  std::optional<std::size_t> length;
  for (const auto& [name, value] : request.headers) {
    // Refused even beside a Content-Length: the body is framed by its length alone, and a chunked
    // body would be misread as plain bytes.
    if (name == "transfer-encoding") {
      return std::unexpected(HttpRefusal{411, "send the body with Content-Length"});
    }
    if (name != "content-length") continue;
    std::size_t parsed = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // Requiring the parse to reach the end of the value rejects "12a" and "5, 5". An overflowing
    // number still has all its digits consumed, so it passes this test and is answered below with
    // 413, not 400.
    if (value.empty() || end != value.data() + value.size() || ec == std::errc::invalid_argument) {
      return std::unexpected(bad_request("malformed Content-Length"));
    }
    if (ec == std::errc::result_out_of_range || parsed > limits.max_body_bytes) {
      return std::unexpected(
          HttpRefusal{413, "the body is larger than " + std::to_string(limits.max_body_bytes) + " bytes"});
    }
    // Repeated fields are accepted when they agree: 5 and 5 give 5, while 5 and 6 leave the end of
    // the body ambiguous.
    if (length && *length != parsed) return std::unexpected(bad_request("conflicting Content-Length fields"));
    length = parsed;
  }
  return length.value_or(0);
}

std::expected<HttpRequest, HttpRefusal> read_request(int fd, const HttpLimits& limits) {
  std::string buffer;
  std::size_t head_end = std::string::npos;
  while (head_end == std::string::npos) {
    // The blank line may be split between two reads. If the buffer ends in "\r\n\r" and the next
    // read brings "\n", the match begins three bytes before the new data, so the search steps back
    // that far.
    std::size_t searched_from = buffer.size() < 3 ? 0 : buffer.size() - 3;
    // The extra 4 bytes leave room for the terminator after a head of exactly the largest size:
    // with the default limit, 65536 + 4 = 65540 bytes at most. Reaching that without a terminator
    // gives 431.
    ssize_t n = receive_some(fd, buffer, limits.max_head_bytes + 4 - buffer.size());
    if (n <= 0) {
      // A peer that closes or stalls before a whole head arrived.
      if (buffer.empty() || n < 0) return std::unexpected(HttpRefusal{0, "no request"});
      return std::unexpected(bad_request("incomplete request"));
    }
    head_end = buffer.find("\r\n\r\n", searched_from);
    if (head_end == std::string::npos && buffer.size() >= limits.max_head_bytes + 4) {
      return std::unexpected(
          HttpRefusal{431, "the request head is larger than " + std::to_string(limits.max_head_bytes) + " bytes"});
    }
  }
  if (head_end > limits.max_head_bytes) {
    return std::unexpected(
        HttpRefusal{431, "the request head is larger than " + std::to_string(limits.max_head_bytes) + " bytes"});
  }

  auto request = parse_request_head(std::string_view(buffer).substr(0, head_end));
  if (!request) return request;
  auto length = body_length(*request, limits);
  if (!length) return std::unexpected(length.error());

  // The last read may have gone beyond the head, so the start of the body can already be in the
  // buffer.
  std::string body = buffer.substr(head_end + 4);
  if (body.size() < *length) {
    auto expect = request->header("expect");
    // A client that sent this header may hold its body back until told to go on, so without the
    // interim reply both sides could wait. The length was checked earlier, so an oversized body is
    // refused before it is invited.
    if (expect && lower(*expect) == "100-continue" && !send_all(fd, "HTTP/1.1 100 Continue\r\n\r\n")) {
      return std::unexpected(HttpRefusal{0, "peer gone"});
    }
  }
  while (body.size() < *length) {
    ssize_t n = receive_some(fd, body, *length - body.size());
    if (n < 0) return std::unexpected(HttpRefusal{0, "peer gone"});
    if (n == 0) return std::unexpected(bad_request("the body is shorter than its Content-Length"));
  }
  body.resize(*length);  // bytes after the body (a pipelined request) are not served
  request->body = std::move(body);
  return request;
}

bool write_response(int fd, const HttpResponse& response) {
  std::string head =
      "HTTP/1.1 " + std::to_string(response.status) + " " + std::string(reason_phrase(response.status)) + "\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  // Taken from the body even when omit_body is set, so a HEAD answer announces the length that the
  // full one would have.
  head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  if (!send_all(fd, head)) return false;
  return response.omit_body || send_all(fd, response.body);
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must exist: "%4" has size 2 and fails as 0 + 2 >= 2, while "%41" has size 3 and
    // decodes to 4 * 16 + 1 = 65, "A". A plus sign stays a plus sign.
    if (i + 2 >= text.size()) return std::nullopt;
    int high = hex_value(text[i + 1]);
    int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 411:
      return "Length Required";
    case 413:
      return "Content Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    // An unlisted status is still sent with its own number; only the phrase is generic.
    default:
      return "Unknown";
  }
}

}  // namespace quillora::devhost
