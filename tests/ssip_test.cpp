// The speech service's reply reader on a socket pair: replies arriving in
// pieces, error replies, and the replies it must refuse instead of hanging or
// reading past their end.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "services/speech/ssip.hpp"

namespace quillora {
namespace {

// Both ends of a local stream connection: a test writes replies as the service and hands the
// client end to the reader. The object owns both descriptors and closes whichever are still open
// when it ends.
struct SocketPair {
  int service = -1;
  int client = -1;
  SocketPair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    service = fds[0];
    client = fds[1];
    // A read on the client end gives up after two seconds, so an unfinished reply comes back as an
    // error instead of blocking the run.
    timeval limit{2, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~SocketPair() {
    if (service >= 0) ::close(service);
    ::close(client);
  }
  void send(const std::string& bytes) const {
    ASSERT_EQ(::write(service, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  void hang_up() {
    ::close(service);
    // The -1 keeps the destructor from closing the same number twice, which by then could belong
    // to another open file.
    service = -1;
  }
};

// A dash after the code marks a data line and a space marks the closing line: "249-Beta" adds
// "Beta" to the lines, while "249 OK" sets code 249 and text "OK" and ends the reply.
TEST(SsipReply, ReadsDataLinesAndTheClosingLine) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    int code;
    std::vector<std::string> lines;
    std::string text;
  };
  const Case cases[] = {
      {"one piece",
       {"249-Alpha\ten\tnone\r\n249-Beta\tde\tnone\r\n249 OK VOICE LIST SENT\r\n"},
       249,
       {"Alpha\ten\tnone", "Beta\tde\tnone"},
       "OK VOICE LIST SENT"},
      {"split inside a line and between CR and LF",
       {"249-Al", "pha\ten\tnone\r", "\n249-Beta\r\n2", "49 OK VOICE LIST SENT\r", "\n"},
       249,
       {"Alpha\ten\tnone", "Beta"},
       "OK VOICE LIST SENT"},
      {"an error reply has no data lines", {"300 ERR NO SUCH MODULE\r\n"}, 300, {}, "ERR NO SUCH MODULE"},
      {"bare LF line ends are accepted", {"249-A\n249 OK\n"}, 249, {"A"}, "OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SocketPair pair;
    for (const std::string& piece : c.pieces) pair.send(piece);
    auto reply = read_ssip_reply(pair.client, 1 << 20);
    ASSERT_TRUE(reply) << reply.error().debug;
    EXPECT_EQ(reply->code, c.code);
    EXPECT_EQ(reply->lines, c.lines);
    EXPECT_EQ(reply->text, c.text);
  }
}

TEST(SsipReply, RefusesWhatIsNotOneWholeReply) {
  struct Case {
    const char* name;
    std::string bytes;
    bool hang_up;
    std::size_t max_bytes;
    std::string error;
  };
  const Case cases[] = {
      {"a line without a code", "hello\r\n", false, 1 << 20, "malformed reply line: hello"},
      {"a code without a separator", "249\r\n", false, 1 << 20, "malformed reply line"},
      {"the service hangs up mid-reply", "249-Alpha\r\n", true, 1 << 20, "closed in the middle of a reply"},
      {"the service stops answering", "249-Alpha\r\n", false, 1 << 20, "did not answer in time"},
      {"a reply larger than the limit", std::string(100, 'x'), false, 64, "too large"},
      {"bytes after the closing line", "249 OK\r\n200 OK\r\n", false, 1 << 20, "data after the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own pair, so unread bytes of a refused reply cannot reach the next case.
    SocketPair pair;
    pair.send(c.bytes);
    // Bytes sent before the close can still be read, so the reader gets the data line first and
    // then the end of the stream. The same bytes without the close run into the two-second limit
    // instead.
    if (c.hang_up) pair.hang_up();
    auto reply = read_ssip_reply(pair.client, c.max_bytes);
    ASSERT_FALSE(reply);
    EXPECT_NE(reply.error().debug.find(c.error), std::string::npos) << reply.error().debug;
  }
}

TEST(SsipReply, SendsTheRequestAsOneCrLfLine) {
  SocketPair pair;
  ASSERT_TRUE(send_ssip_request(pair.client, "LIST SYNTHESIS_VOICES"));
  char buffer[64] = {};
  // The request is already in the socket when this runs, so one read fetches its 23 bytes: 21 of
  // text plus CR and LF.
  ssize_t n = ::read(pair.service, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, n > 0 ? std::size_t(n) : 0), "LIST SYNTHESIS_VOICES\r\n");
}

// Fields are separated by tabs. A missing language or variant becomes empty and a fourth field is
// dropped, but a line with an empty name is no voice.
TEST(SsipVoiceLine, SplitsNameLanguageAndVariant) {
  struct Case {
    const char* line;
    bool is_voice;
    ListedVoice voice;
  };
  const Case cases[] = {
      {"English (America)\ten-US\tnone", true, {"English (America)", "en-US", "none"}},
      {"Amharic+Hugo\tam\tHugo", true, {"Amharic+Hugo", "am", "Hugo"}},
      {"Solo", true, {"Solo", "", ""}},
      {"Solo\tfr", true, {"Solo", "fr", ""}},
      {"Extra\tfr\tnone\tmore", true, {"Extra", "fr", "none"}},
      {"\ten\tnone", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto voice = parse_listed_voice(c.line);
    ASSERT_EQ(voice.has_value(), c.is_voice);
    if (!voice) continue;
    EXPECT_EQ(voice->name, c.voice.name);
    EXPECT_EQ(voice->language, c.voice.language);
    EXPECT_EQ(voice->variant, c.voice.variant);
  }
}

}  // namespace
}  // namespace quillora
