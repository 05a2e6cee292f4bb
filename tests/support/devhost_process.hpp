// Starts quillora-devhost as a child process for a test and talks HTTP to it.
//
//   TempDir home;
//   auto host = DevhostProcess::start({"--speech", "fake", "--audio", "null"}, home.path());
//   HttpReply r = host.post("load_config", Json::object());
//   EXPECT_EQ(r.status, 200);
//   EXPECT_EQ(r.json()["config"]["voice_id"], nullptr);
//
// The child gets HOME set to the given directory and no XDG_CONFIG_HOME or
// XDG_DATA_HOME, so its configuration directory is <home>/.config/com.quillora.app
// and its backups go to <home>/.local/share/com.quillora.app/backups. Its standard
// output and error go to files, so everything it wrote before answering a
// request can be read afterwards. The destructor ends it with SIGTERM.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "support/temp_dir.hpp"

namespace quillora::testing {

// No speech service and no sound device: what most devhost tests run with.
inline const std::vector<std::string> kQuietFlags = {"--speech", "fake", "--audio", "null"};

// The devhost's configuration directory for a HOME (see above).
inline std::filesystem::path config_dir_of(const std::filesystem::path& home) {
  return home / ".config" / "com.quillora.app";
}

struct HttpReply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  // The body parsed as JSON (a discarded value when it is not JSON).
  Json json() const;
  std::string header(const std::string& lower_case_name) const;
};

class DevhostProcess {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts the devhost and waits for its "listening on ..." line; throws
  // std::runtime_error (with what it wrote to standard error) when it exits
  // or stays silent for 30 seconds instead. `program`: a copy of the devhost
  // elsewhere, for tests of what it finds beside itself.
  static DevhostProcess start(const std::vector<std::string>& flags, const std::filesystem::path& home,
                              const std::map<std::string, std::string>& extra_env = {},
                              const std::filesystem::path& program = QUILLORA_DEVHOST_PATH);
  // Starts it without waiting, for tests of start-up failures; see wait_for_exit.
  static DevhostProcess launch(const std::vector<std::string>& flags, const std::filesystem::path& home,
                               const std::map<std::string, std::string>& extra_env = {},
                               const std::filesystem::path& program = QUILLORA_DEVHOST_PATH);

  DevhostProcess(DevhostProcess&&) noexcept;
  DevhostProcess& operator=(DevhostProcess&&) noexcept;
  ~DevhostProcess();

  int port() const;
  const std::string& key() const;

  // POST /__bridge/<command> with the key and the JSON body.
  HttpReply post(std::string_view command, const Json& args) const;
  // POST /__bridge/<encoded_command> with a raw body and the given key (nothing: no key header).
  HttpReply post_raw(std::string_view encoded_command, std::string_view body,
                     std::optional<std::string_view> key) const;
  HttpReply get(std::string_view path) const;
  // Any request; "Host" and "Content-Length" are added unless given.
  HttpReply request(std::string_view method, std::string_view target, const std::map<std::string, std::string>& headers,
                    std::string_view body) const;
  // Sends bytes as they are and returns everything the devhost answered, unparsed.
  std::string send_raw(std::string_view bytes) const;

  std::string stdout_text() const;
  std::string stderr_text() const;
  // Waits until standard error contains `text`; false after the timeout.
  bool wait_for_stderr(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  // Waits for the process to end by itself. The status is the exit code, or
  // 128 + the signal number when a signal ended it; nothing after the timeout.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Sends a signal (the process keeps running if it ignores it).
  void signal(int signal_number) const;
  // SIGTERM, then SIGKILL if it has not ended within 10 seconds. Idempotent.
  void stop();

 private:
  struct State;
  explicit DevhostProcess(std::unique_ptr<State> state);
  bool wait_until_listening();
  std::unique_ptr<State> state_;
};

}  // namespace quillora::testing
