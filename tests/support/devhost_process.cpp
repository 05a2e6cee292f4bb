/*
 * Spawns a devhost as a child process and exchanges plain HTTP/1.1 with it, opening a new loopback
 * socket for each request. launch() sends the child's output to log files; start() then polls the
 * standard output file for the line that carries the port and the key, which the request methods
 * depend on. After launch() alone the port stays 0 and the key empty. Waiting, signalling and
 * stopping share one State, so the child is reaped once and not signalled afterwards.
 */
#include "support/devhost_process.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace quillora::testing {

namespace {

// Opens the file afresh on each call, so a polling caller sees what was added since. A file that
// cannot be opened reads as empty.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A connected loopback socket, closed on scope exit.
class Connection {
 public:
  explicit Connection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (fd_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    // A single send or receive gives up after 60 seconds, so a devhost that falls silent does not
    // block the test for good.
    timeval timeout{60, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      // The destructor does not run when a constructor throws, so the socket is closed here. errno
      // is saved first because close() may change it.
      int error = errno;
      ::close(fd_);
      throw std::runtime_error("connect to 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(error));
    }
  }
  ~Connection() { ::close(fd_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Sends what it can; the devhost may close early on a request it refuses.
  void send_all(std::string_view data) {
    while (!data.empty()) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could
      // end the test process.
      ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void finish_sending() { ::shutdown(fd_, SHUT_WR); }
  std::string receive_all() {
    std::string out;
    char buffer[65536];
    for (;;) {
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      // Zero means that the peer closed. An error, the timeout included, also ends the loop and
      // returns what had arrived.
      if (n <= 0) return out;
      out.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
};

// Splits a response at the first blank line. All that follows is the body as received: neither
// Content-Length nor a chunked encoding is looked at, so the caller must have read up to the
// close. Of repeated headers the last one stays.
HttpReply parse_reply(const std::string& raw) {
  HttpReply reply;
  auto head_end = raw.find("\r\n\r\n");
  if (head_end == std::string::npos) throw std::runtime_error("not an HTTP response: " + raw.substr(0, 200));
  std::istringstream head(raw.substr(0, head_end));
  std::string line;
  std::getline(head, line);
  // In "HTTP/1.1 200" the status starts at index 9 and takes three characters, so a usable line
  // has at least 12.
  if (line.rfind("HTTP/1.", 0) != 0 || line.size() < 12) throw std::runtime_error("bad status line: " + line);
  reply.status = std::stoi(line.substr(9, 3));
  while (std::getline(head, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    reply.headers[lower(line.substr(0, colon))] = value;
  }
  reply.body = raw.substr(head_end + 4);
  return reply;
}

// Letters, digits and - _ . ~ stay; each other byte becomes % and two hex digits. A slash, 0x2F,
// gives hex[2] and hex[15], so %2F, and does not split the path.
std::string percent_encode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

int decode_wait_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

Json HttpReply::json() const { return Json::parse(body, nullptr, false); }

std::string HttpReply::header(const std::string& lower_case_name) const {
  auto it = headers.find(lower_case_name);
  return it == headers.end() ? std::string() : it->second;
}

struct DevhostProcess::State {
  pid_t pid = -1;
  std::optional<int> exit_status;
  TempDir logs;
  int port = 0;
  std::string key;

  std::filesystem::path out_path() const { return logs.path() / "stdout"; }
  std::filesystem::path err_path() const { return logs.path() / "stderr"; }

  // Reaps the child if it has ended; true when it has.
  bool reap(bool block) {
    // A child can be reaped only once, and its pid may then be reused, so later calls are answered
    // from the stored status.
    if (exit_status) return true;
    int status = 0;
    pid_t r = ::waitpid(pid, &status, block ? 0 : WNOHANG);
    if (r == pid) {
      exit_status = decode_wait_status(status);
      return true;
    }
    return false;
  }
};

DevhostProcess::DevhostProcess(std::unique_ptr<State> state) : state_(std::move(state)) {}
DevhostProcess::DevhostProcess(DevhostProcess&&) noexcept = default;
// Ends the child held so far before taking over the other; it would otherwise run on with no
// object left to stop it. The source keeps no state, which stop() accepts.
DevhostProcess& DevhostProcess::operator=(DevhostProcess&& other) noexcept {
  if (this != &other) {
    stop();
    state_ = std::move(other.state_);
  }
  return *this;
}
DevhostProcess::~DevhostProcess() { stop(); }

DevhostProcess DevhostProcess::launch(const std::vector<std::string>& flags, const std::filesystem::path& home,
                                      const std::map<std::string, std::string>& extra_env,
                                      const std::filesystem::path& program) {
  auto state = std::make_unique<State>();

  std::vector<std::string> args{program.string()};
  args.insert(args.end(), flags.begin(), flags.end());
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    std::string name(entry.substr(0, entry.find('=')));
    if (name == "HOME" || name == "XDG_CONFIG_HOME" || name == "XDG_DATA_HOME" || extra_env.contains(name)) continue;
    env.emplace_back(entry);
  }
  env.push_back("HOME=" + home.string());
  for (const auto& [name, value] : extra_env) env.push_back(name + "=" + value);

  // The pointers lead into the strings' own buffers, so args and env must not change before
  // posix_spawn returns. The final null marks the end of each array.
  auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
  };
  auto argv = pointers(args);
  auto envp = pointers(env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, state->out_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, state->err_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A child inherits the signals its parent blocks or ignores. The empty mask and the default
  // handling undo that for the devhost, whatever the test runner has set; stop() needs SIGTERM to
  // get through.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // argv[0] is taken as a path, with no search through PATH. Failure comes back as the return
  // value, hence strerror(rc) below.
  int rc = posix_spawn(&state->pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) throw std::runtime_error(std::string("cannot start the devhost: ") + std::strerror(rc));
  return DevhostProcess(std::move(state));
}

DevhostProcess DevhostProcess::start(const std::vector<std::string>& flags, const std::filesystem::path& home,
                                     const std::map<std::string, std::string>& extra_env,
                                     const std::filesystem::path& program) {
  DevhostProcess process = launch(flags, home, extra_env, program);
  if (!process.wait_until_listening()) {
    std::string err = process.stderr_text();
    process.stop();
    throw std::runtime_error("the devhost did not start listening; its standard error:\n" + err);
  }
  return process;
}

// Waits for the newline before parsing, since a half-written line could yield a cut-off key. Fails
// at once when the first line has another form or the child exits without completing one.
bool DevhostProcess::wait_until_listening() {
  constexpr std::string_view prefix = "listening on http://127.0.0.1:";
  auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    std::string out = stdout_text();
    auto end = out.find('\n');
    if (end != std::string::npos) {
      std::string line = out.substr(0, end);
      auto key_at = line.find("/ key ");
      if (line.rfind(prefix, 0) != 0 || key_at == std::string::npos) return false;
      state_->port = std::stoi(line.substr(prefix.size(), key_at - prefix.size()));
      state_->key = line.substr(key_at + 6);
      return true;
    }
    if (state_->reap(false)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

int DevhostProcess::port() const { return state_->port; }
const std::string& DevhostProcess::key() const { return state_->key; }

HttpReply DevhostProcess::post(std::string_view command, const Json& args) const {
  return post_raw(percent_encode(command), args.dump(), key());
}

HttpReply DevhostProcess::post_raw(std::string_view encoded_command, std::string_view body,
                                   std::optional<std::string_view> key) const {
  std::map<std::string, std::string> headers{{"Content-Type", "application/json"}};
  if (key) headers["X-Bridge-Key"] = std::string(*key);
  return request("POST", "/__bridge/" + std::string(encoded_command), headers, body);
}

HttpReply DevhostProcess::get(std::string_view path) const { return request("GET", path, {}, ""); }

HttpReply DevhostProcess::request(std::string_view method, std::string_view target,
                                  const std::map<std::string, std::string>& headers, std::string_view body) const {
  std::string text = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
  bool has_host = false;
  bool has_length = false;
  for (const auto& [name, value] : headers) {
    // Names are compared in lower case, so "HOST" counts too. A given value is sent as it is, even
    // a length that does not match the body.
    has_host = has_host || lower(name) == "host";
    has_length = has_length || lower(name) == "content-length";
    text += name + ": " + value + "\r\n";
  }
  if (!has_host) text += "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
  if (!has_length && (!body.empty() || method == "POST"))
    text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  // The reply is read until the peer closes. On a connection kept open, receive_all() would wait
  // for its timeout after the answer.
  text += "Connection: close\r\n\r\n";
  text += body;
  Connection connection(port());
  connection.send_all(text);
  return parse_reply(connection.receive_all());
}

std::string DevhostProcess::send_raw(std::string_view bytes) const {
  Connection connection(port());
  connection.send_all(bytes);
  connection.finish_sending();
  return connection.receive_all();
}

std::string DevhostProcess::stdout_text() const { return read_file(state_->out_path()); }
std::string DevhostProcess::stderr_text() const { return read_file(state_->err_path()); }

bool DevhostProcess::wait_for_stderr(std::string_view text, std::chrono::milliseconds timeout) const {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (stderr_text().find(text) != std::string::npos) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::optional<int> DevhostProcess::wait_for_exit(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (state_->reap(false)) return state_->exit_status;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void DevhostProcess::signal(int signal_number) const {
  // An ended child keeps its pid until it is reaped, so the signal cannot hit another process.
  // After that the pid may be reused, and nothing is sent.
  if (!state_->exit_status) ::kill(state_->pid, signal_number);
}

void DevhostProcess::stop() {
  // A moved-from object has no state, and kill() with pid -1 would address every process it may
  // signal. reap() picks up a child that ended by itself.
  if (!state_ || state_->pid <= 0 || state_->reap(false)) return;
  ::kill(state_->pid, SIGTERM);
  if (wait_for_exit(std::chrono::seconds(10))) return;
  ::kill(state_->pid, SIGKILL);
  // SIGKILL cannot be caught or ignored, so this wait can block.
  state_->reap(true);
}

}  // namespace quillora::testing
