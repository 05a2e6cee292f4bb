/*
 * Sends one request line over a connected socket and gathers the reply, which may arrive in pieces
 * that split lines anywhere. Nothing is kept between calls, so a caller sends a request and reads
 * its whole reply before sending the next. Socket failures and malformed replies come back as
 * errors in one common form, and a data line of the reply can then be split into a voice.
 */
#include "services/speech/ssip.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/error.hpp"

namespace quillora {

SpeechError speech_service_error(std::string_view message) {
  return {"SpeechDispatcher(" + debug_quote(message) + ")"};
}

namespace {

SpeechError socket_error(std::string_view doing, int error) {
  // A time-out set on the socket reports one of these codes when it expires.
  if (error == EAGAIN || error == EWOULDBLOCK) {
    return speech_service_error(std::string(doing) + ": speech-dispatcher did not answer in time");
  }
  return speech_service_error(std::string(doing) + ": " + std::strerror(error));
}

// A fourth character is required because the caller reads line[3], so a bare "210" is refused.
bool is_code(std::string_view line) {
  return line.size() >= 4 && line[0] >= '0' && line[0] <= '9' && line[1] >= '0' && line[1] <= '9' && line[2] >= '0' &&
         line[2] <= '9';
}

}  // namespace

SpeechResult<> send_ssip_request(int socket, std::string_view request) {
  std::string line(request);
  line += "\r\n";
  std::size_t sent = 0;
  while (sent < line.size()) {
    // One call may take only part of the line. MSG_NOSIGNAL turns a closed peer into an EPIPE
    // error instead of a SIGPIPE.
    ssize_t n = ::send(socket, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(socket_error("sending a request", errno));
    }
    sent += static_cast<std::size_t>(n);
  }
  return {};
}

SpeechResult<SsipReply> read_ssip_reply(int socket, std::size_t max_bytes) {
  SsipReply reply;
  std::string pending;  // bytes received and not yet split into lines
  std::size_t received = 0;
  char chunk[64 * 1024];
  for (;;) {
    // Every whole line received so far; the reply ends at its closing line,
    // and the service sends nothing after it until the next request.
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string_view line(pending.data() + start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!is_code(line) || (line[3] != '-' && line[3] != ' ')) {
        return std::unexpected(speech_service_error("malformed reply line: " + std::string(line.substr(0, 80))));
      }
      if (line[3] == ' ') {
        // Bytes left here would be lost with pending, and the next reply would start in its
        // middle.
        if (end + 1 != pending.size()) return std::unexpected(speech_service_error("data after the end of a reply"));
        reply.code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
        reply.text = line.substr(4);
        return reply;
      }
      reply.lines.emplace_back(line.substr(4));
    }
    // An unfinished last line stays until a later chunk completes it.
    pending.erase(0, start);

    ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(socket_error("reading a reply", errno));
    }
    if (n == 0) return std::unexpected(speech_service_error("the connection closed in the middle of a reply"));
    received += static_cast<std::size_t>(n);
    // Counts the whole reply, lines already split off included, before the chunk is stored.
    if (received > max_bytes) return std::unexpected(speech_service_error("the reply is too large"));
    pending.append(chunk, static_cast<std::size_t>(n));
  }
}

std::optional<ListedVoice> parse_listed_voice(std::string_view line) {
  ListedVoice voice;
  std::string* fields[] = {&voice.name, &voice.language, &voice.variant};
  for (std::string* field : fields) {
    auto tab = line.find('\t');
    *field = line.substr(0, tab);
    // "anna", a tab and "en" stop here with variant empty; text after a third tab is dropped.
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  if (voice.name.empty()) return std::nullopt;
  return voice;
}

}  // namespace quillora
