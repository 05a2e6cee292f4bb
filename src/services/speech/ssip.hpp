// The speech service's text protocol on a connected socket, for the one
// request whose reply is too large for libspeechd's own parsing: a request is
// a line ending in CR LF; a reply is zero or more "<code>-<data>" lines and a
// closing "<code> <text>" line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/speech/synthesiser.hpp"

namespace quillora {

// The speech service's errors, whichever layer met them: SpeechDispatcher("...").
SpeechError speech_service_error(std::string_view message);

struct SsipReply {
  int code = 0;                    // the closing line's three-digit code
  std::vector<std::string> lines;  // the data of the "<code>-" lines, in order
  std::string text;                // what follows the closing line's code
};

// Writes one request line (CR LF added) to the socket.
SpeechResult<> send_ssip_request(int socket, std::string_view request);

// Reads one reply, and nothing past its closing line. A reply longer than
// max_bytes, a malformed line, a closed socket or a receive time-out is an
// error.
SpeechResult<SsipReply> read_ssip_reply(int socket, std::size_t max_bytes);

// One line of a voice listing: "<name>\t<language>\t<variant>". Language and
// variant may be missing; a line without a name is not a voice.
struct ListedVoice {
  std::string name;
  std::string language;
  std::string variant;
};
std::optional<ListedVoice> parse_listed_voice(std::string_view line);

}  // namespace quillora
