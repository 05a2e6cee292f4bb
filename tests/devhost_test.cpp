// The native half as the page reaches it: quillora-devhost started as a
// process, start-up lines, bridge refusals and results, assets, and the
// server's behaviour on requests it must not serve.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <thread>

#include "base/dirs.hpp"
#include "commands/command_errors.hpp"
#include "support/devhost_process.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::config_dir_of;
using testing::DevhostProcess;
using testing::HttpReply;
using testing::kQuietFlags;
using testing::TempDir;

// These are the settings load_config answers when no usable file exists: a quillora folder under
// the home directory and no voice.
Json default_settings(const std::filesystem::path& home) {
  return Json{{"config", {{"library_root_path", (home / "quillora").string()}, {"voice_id", nullptr}}}};
}

Json valid_save_request() {
  return Json{{"req", {{"config", {{"library_root_path", "/srv/libraries"}, {"voice_id", "v1"}}}}}};
}

// The keys come in the object's own order. Tests compare them with name before message, so they
// rely on Json keeping insertion order; sorted keys would put message first.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, _] : object.items()) keys.push_back(key);
  return keys;
}

// One devhost shared by the tests that leave its state alone: every call they
// make is refused or reads only.
class DevhostBridge : public ::testing::Test {
 protected:
  // The directory is made before the process that uses it as home, and TearDownTestSuite deletes
  // the two the other way round, so the host is gone before its home is.
  static void SetUpTestSuite() {
    home_ = new TempDir();
    host_ = new DevhostProcess(DevhostProcess::start(kQuietFlags, home_->path()));
  }
  static void TearDownTestSuite() {
    delete host_;
    delete home_;
  }
  // The check runs after each test and not once per suite, so a request that slipped through is
  // reported under the test that sent it.
  void TearDown() override {
    // Nothing these tests sent may have reached save_config.
    EXPECT_FALSE(std::filesystem::exists(config_dir_of(home()) / "config.json"));
  }

  static const DevhostProcess& host() { return *host_; }
  static const std::filesystem::path& home() { return home_->path(); }

 private:
  static inline TempDir* home_ = nullptr;
  static inline DevhostProcess* host_ = nullptr;
};

// Command names travel percent-encoded and are decoded before the lookup: %2F becomes a slash
// within the name, and save%5Fconfig reaches save_config. Case matters in names, and an empty name
// leaves two spaces in the message. An empty body is treated like {}, so it is refused for the
// missing req and not as bad JSON.
TEST_F(DevhostBridge, RefusesCallsWithTheShellsStrings) {
  struct Case {
    std::string encoded_command;
    std::string body;
    std::string refusal;
  } cases[] = {
      {"nope", "{}", "Command nope not found"},
      {"no%20such%2Fcommand", "{}", "Command no such/command not found"},
      {"Load_Config", "{}", "Command Load_Config not found"},
      {"", "{}", "Command  not found"},
      {"save_config", "{}",
       "invalid args `req` for command `save_config`: command save_config missing required key req"},
      {"save_config", "", "invalid args `req` for command `save_config`: command save_config missing required key req"},
      {"save%5Fconfig", R"({"request": {}})",
       "invalid args `req` for command `save_config`: command save_config missing required key req"},
      {"save_config", R"({"req": {}})", "invalid args `req` for command `save_config`: missing field `config`"},
      {"save_config", R"({"req": 5})",
       "invalid args `req` for command `save_config`: invalid type: integer `5`, expected struct SaveCondigRequest"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoded_command + " " + c.body);
    HttpReply reply = host().post_raw(c.encoded_command, c.body, host().key());
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.header("content-type"), "application/json");
    // A refused call answers with a bare JSON string. A command that ran and failed answers with
    // an object holding name and message, as the later tests check.
    EXPECT_EQ(reply.json(), Json(c.refusal));
  }
}

TEST_F(DevhostBridge, BodyThatIsNotAJsonObjectIsRefusedBeforeDispatch) {
  std::string save = valid_save_request().dump();
  for (std::string body :
       std::vector<std::string>{"[]", "null", "42", "\"req\"", "{", "not json", "{\"req\": }", "[" + save + "]"}) {
    for (std::string command : {"save_config", "nope"}) {
      SCOPED_TRACE(command + " " + body);
      HttpReply reply = host().post_raw(command, body, host().key());
      EXPECT_EQ(reply.status, 400);
      ASSERT_TRUE(reply.json().is_string()) << reply.body;
      // For the unknown command, the "not found" text would mean that the lookup came before the
      // body check. The array around a valid request must not be unwrapped either; TearDown would
      // notice the saved file.
      EXPECT_NE(reply.json(), Json("Command nope not found"));
    }
  }
}

TEST_F(DevhostBridge, DeeplyNestedBodiesAreAnsweredWithoutExhaustingTheStack) {
  // The arrays take 600,000 bytes and the objects 2,400,001 (300,000 times 7, one digit and
  // 300,000 braces). Both stay far below the 16 MiB body limit, so it is the nesting that is put
  // to the test and not the size.
  constexpr std::size_t depth = 300'000;
  std::string arrays = std::string(depth, '[') + std::string(depth, ']');
  EXPECT_EQ(host().post_raw("save_config", arrays, host().key()).status, 400);
  std::string objects;
  for (std::size_t i = 0; i < depth; ++i) objects += "{\"req\":";
  objects += "1" + std::string(depth, '}');
  HttpReply reply = host().post_raw("save_config", objects, host().key());
  EXPECT_EQ(reply.status, 400);
  // This body is valid JSON whose outer req is an object without config. It therefore gets the
  // ordinary missing-field answer, which shows that deep nesting alone is no reason to refuse it.
  EXPECT_EQ(reply.json(), Json("invalid args `req` for command `save_config`: missing field `config`"));
  // A process that had run out of stack could not answer this call.
  EXPECT_EQ(host().post("load_config", Json::object()).status, 200);
}

TEST_F(DevhostBridge, MissingOrWrongKeyIsForbiddenAndNothingRuns) {
  std::string save = valid_save_request().dump();
  std::string upper = host().key();
  // toupper is undefined for negative values, hence the conversion to unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // No header and an empty header are separate cases. The others are near misses: one character
  // too many, the first one missing, and the same hex digits in upper case. The body is a valid
  // save, so the key alone decides, and TearDown confirms that nothing was written.
  std::optional<std::string> keys[] = {std::nullopt, "", "wrong", host().key() + "0", host().key().substr(1), upper};
  for (const auto& key : keys) {
    SCOPED_TRACE(key.value_or("(no header)"));
    HttpReply reply = host().post_raw("save_config", save, key);
    EXPECT_EQ(reply.status, 403);
    EXPECT_TRUE(reply.json().is_string()) << reply.body;
  }
}

TEST_F(DevhostBridge, ForeignHostNamesAreForbidden) {
  // A page under another name that resolves to 127.0.0.1 must not read the key.
  for (std::string host_name : {"evil.example", "evil.example:80", "127.0.0.1.evil.example", "localhost.evil", ""}) {
    SCOPED_TRACE(host_name);
    EXPECT_EQ(host().request("GET", "/", {{"Host", host_name}}, "").status, 403);
    EXPECT_EQ(host()
                  .request("POST", "/__bridge/load_config", {{"Host", host_name}, {"X-Bridge-Key", host().key()}}, "{}")
                  .status,
              403);
  }
  std::string port = std::to_string(host().port());
  // The port may be left out, and letter case in the name does not count.
  for (std::string host_name :
       std::vector<std::string>{"127.0.0.1", "127.0.0.1:" + port, "localhost:" + port, "LOCALHOST"}) {
    SCOPED_TRACE(host_name);
    EXPECT_EQ(host().request("GET", "/", {{"Host", host_name}}, "").status, 200);
  }
}

TEST_F(DevhostBridge, MalformedRequestsGetAnErrorStatusAndServingGoesOn) {
  // The shared head has a valid host and key, so the cases built on it can fail only through what
  // they say about the body.
  std::string bridge =
      "POST /__bridge/load_config HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Bridge-Key: " + host().key() + "\r\n";
  // Only the start of the status line is compared, which leaves the reason phrase free. The sizes
  // sit just past their limits: 16777217 is 16 MiB plus one byte, and 70000 exceeds 65536. A
  // length too large for 64 bits still counts as too big (413), not as malformed (400). The body
  // for the conflicting lengths has three bytes, enough for either value.
  struct Case {
    std::string name;
    std::string bytes;
    std::string status_line_start;
  } cases[] = {
      {"not http", "garbage\r\n\r\n", "HTTP/1.1 400 "},
      {"no terminating blank line", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n", "HTTP/1.1 400 "},
      {"header without colon", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nno colon here\r\n\r\n", "HTTP/1.1 400 "},
      {"space in header name", "GET / HTTP/1.1\r\nHost : 127.0.0.1\r\n\r\n", "HTTP/1.1 400 "},
      {"relative target", "GET stats HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 400 "},
      {"unknown version", "GET / HTTP/2.0\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 505 "},
      {"chunked body", bridge + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", "HTTP/1.1 411 "},
      {"bad length", bridge + "Content-Length: 2x\r\n\r\n{}", "HTTP/1.1 400 "},
      {"negative length", bridge + "Content-Length: -1\r\n\r\n", "HTTP/1.1 400 "},
      {"conflicting lengths", bridge + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{} ", "HTTP/1.1 400 "},
      {"body over 16 MiB", bridge + "Content-Length: 16777217\r\n\r\n{}", "HTTP/1.1 413 "},
      {"huge length", bridge + "Content-Length: 99999999999999999999999\r\n\r\n", "HTTP/1.1 413 "},
      {"body shorter than its length", bridge + "Content-Length: 10\r\n\r\n{}", "HTTP/1.1 400 "},
      {"head over 64 KiB", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + std::string(70000, 'a') + "\r\n\r\n",
       "HTTP/1.1 431 "},
      {"no host", "GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 403 "},
      {"unknown method", "DELETE / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 405 "},
      {"bridge by GET", "GET /__bridge/load_config HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 405 "},
      {"POST outside the bridge", "POST /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n",
       "HTTP/1.1 405 "},
      {"bad escape in command",
       "POST /__bridge/load%2 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Bridge-Key: " + host().key() +
           "\r\nContent-Length: 0\r\n\r\n",
       "HTTP/1.1 400 "},
      {"nothing at all", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string answer = host().send_raw(c.bytes);
    EXPECT_EQ(answer.substr(0, c.status_line_start.size()), c.status_line_start) << answer.substr(0, 200);
    // An empty expected start matches every answer in the comparison above, so the case that sends
    // nothing needs this check that nothing comes back.
    if (c.status_line_start.empty()) {
      EXPECT_EQ(answer, "");
    }
  }
  // After all the malformed requests, both the page and the bridge must still answer normally.
  EXPECT_EQ(host().get("/").status, 200);
  EXPECT_EQ(host().post("load_config", Json::object()).status, 200);
}

TEST_F(DevhostBridge, SettingsLoadWithDefaultsAndExtraArgumentsAreIgnored) {
  // load_config needs no arguments, so an unknown req or an extra key must not turn into a
  // refusal.
  for (const Json& args : {Json::object(), Json{{"req", {{"anything", 1}}}, {"extra", true}}}) {
    SCOPED_TRACE(args.dump());
    HttpReply reply = host().post("load_config", args);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json(), default_settings(home()));
  }
}

TEST_F(DevhostBridge, FolderPickerWithoutAFolderAnswersNull) {
  HttpReply reply = host().post("plugin:dialog|open", Json{{"options", {{"directory", true}}}});
  EXPECT_EQ(reply.status, 200);
  // Having no folder to offer is a normal answer, null with status 200, and not an error.
  EXPECT_EQ(reply.json(), Json(nullptr));
}

TEST_F(DevhostBridge, ConcurrentCallsAreAllAnswered) {
  std::vector<std::thread> threads;
  std::atomic<int> answered{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        // Failed assertions are not raised inside the threads; each counts its successes in the
        // atomic, and the total is checked after the joins. Eight threads with ten calls each must
        // give 80.
        if (host().post("load_config", Json::object()).status == 200) ++answered;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(answered.load(), 80);
}

TEST_F(DevhostBridge, PageRoutesServeIndexWithTheBridgeScriptFirstInHead) {
  // Paths that name no file get the index page too, with status 200, so an address inside the
  // application can be opened directly. Query strings and a trailing slash make no difference.
  for (std::string path : {"/", "/index.html", "/stats", "/dictation?path=%2Fa.zip", "/config/", "/no/such/page"}) {
    SCOPED_TRACE(path);
    HttpReply reply = host().get(path);
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.header("content-type"), "text/html");
    const std::string& html = reply.body;
    auto head = html.find("<head>");
    auto injected = html.find("<script>(function () {");
    auto first_script = html.find("<script");
    ASSERT_NE(injected, std::string::npos);
    EXPECT_LT(head, injected);
    // The first script on the page must be the injected one, because scripts that follow may call
    // the bridge as soon as they run. A missing <head> fails the check above, since npos is larger
    // than any position.
    EXPECT_EQ(first_script, injected);
    EXPECT_LT(injected, html.find("</head>"));
    EXPECT_NE(html.find("\"" + host().key() + "\"", injected), std::string::npos);
    EXPECT_NE(html.find("/__bridge/", injected), std::string::npos);
    // The charset declaration stays where the browser looks for it.
    EXPECT_LT(html.find("<meta charset=\"UTF-8\""), injected);
  }
}

TEST_F(DevhostBridge, ScriptAssetIsServedAsJavascriptWithoutTheBridge) {
  std::string index = host().get("/").body;
  std::smatch match;
  // The asset's name is read from the served page, so the test does not depend on how the script
  // file is called.
  ASSERT_TRUE(std::regex_search(index, match, std::regex("src=\"(/assets/[^\"]+\\.js)\"")));
  HttpReply reply = host().get(match[1].str());
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.header("content-type"), "text/javascript");
  // The key belongs in the page alone; an asset that contained it would hand it out a second way.
  EXPECT_EQ(reply.body.find(host().key()), std::string::npos);
  EXPECT_EQ(std::stoul(reply.header("content-length")), reply.body.size());

  // HEAD must announce the same length as GET while sending no body.
  HttpReply head = host().request("HEAD", match[1].str(), {}, "");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(head.header("content-length"), reply.header("content-length"));
}

TEST(DevhostStartup, ListeningLineIsTheOnlyOutput) {
  TempDir home;
  auto host = DevhostProcess::start(kQuietFlags, home.path());
  std::smatch match;
  std::string out = host.stdout_text();
  // regex_match has to cover the whole output, so even one extra line fails. The groups catch the
  // port, which must agree with the one the helper found, and the key of 32 lower-case hex digits.
  ASSERT_TRUE(
      std::regex_match(out, match, std::regex("listening on http://127\\.0\\.0\\.1:([0-9]+)/ key ([0-9a-f]{32})\n")))
      << out;
  EXPECT_EQ(std::stoi(match[1].str()), host.port());
  EXPECT_NE(host.port(), 0);
}

TEST(DevhostStartup, FirstStartCreatesTheDirectoryLaterStartsOnlyNameTheDatabase) {
  TempDir home;
  std::filesystem::path dir = config_dir_of(home.path());
  std::string created = "created missing directory: \"" + dir.string() + "\"\n";
  std::string database = "database_url: sqlite://" + (dir / "database.db").string() + "\n";
  {
    auto host = DevhostProcess::start(kQuietFlags, home.path());
    std::string err = host.stderr_text();
    auto created_at = err.find(created);
    ASSERT_NE(created_at, std::string::npos) << err;
    // The message must begin a line: it is either the very start of the output or preceded by a
    // newline.
    EXPECT_EQ(created_at == 0 || err[created_at - 1] == '\n', true);
    EXPECT_LT(created_at, err.find(database));
    // Searching again from one character further on shows that the line was printed only once.
    EXPECT_EQ(err.find(created, created_at + 1), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(dir));

    HttpReply settings = host.post("load_config", Json::object());
    EXPECT_EQ(settings.status, 200);
    EXPECT_EQ(settings.json(), default_settings(home.path()));
    // Answering with defaults must not write them to disk.
    EXPECT_FALSE(std::filesystem::exists(dir / "config.json"));
  }
  {
    // The first host went out of scope with its block, so this one starts alone on the same home,
    // where the directory already exists.
    auto host = DevhostProcess::start(kQuietFlags, home.path());
    std::string err = host.stderr_text();
    EXPECT_EQ(err.find("created missing directory: "), std::string::npos) << err;
    EXPECT_NE(err.find(database), std::string::npos) << err;
  }
}

TEST(DevhostStartup, WithoutAConfigDirectorySettingsCommandsFailWithTheShellError) {
  TempDir home;
  // Without a configuration directory there is no place for the database either, so neither
  // start-up line may appear and nothing may be created under home.
  auto host = DevhostProcess::start({"--speech", "fake", "--audio", "null", "--no-config-dir"}, home.path());
  std::string err = host.stderr_text();
  EXPECT_EQ(err.find("database_url: "), std::string::npos) << err;
  EXPECT_EQ(err.find("created missing directory: "), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(home.path() / ".config"));

  // The expected error is built with the program's own functions, so the test follows the real
  // wording; only the name is fixed as "Shell".
  Json shell_error = CommandError::shell(unknown_config_dir_error()).to_json();
  ASSERT_EQ(shell_error["name"], "Shell");
  for (const auto& [command, args] :
       {std::pair{"load_config", Json::object()}, {"save_config", valid_save_request()}}) {
    SCOPED_TRACE(command);
    HttpReply reply = host.post(command, args);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.json(), shell_error);
    EXPECT_EQ(keys_of(reply.json()), (std::vector<std::string>{"name", "message"}));
  }
}

TEST(DevhostCommands, SavedSettingsAreWhatLoadReturns) {
  TempDir home;
  auto host = DevhostProcess::start(kQuietFlags, home.path());
  HttpReply saved = host.post("save_config", valid_save_request());
  EXPECT_EQ(saved.status, 200);
  EXPECT_EQ(saved.json(), Json::object());
  HttpReply loaded = host.post("load_config", Json::object());
  // load_config wraps the settings in a config key just as the save request does, so the saved
  // part can be compared directly, voice included.
  EXPECT_EQ(loaded.json(), Json({{"config", valid_save_request()["req"]["config"]}}));
  EXPECT_TRUE(std::filesystem::exists(config_dir_of(home.path()) / "config.json"));
}

TEST(DevhostCommands, FailedCommandAnswersExactlyNameAndMessage) {
  TempDir home;
  std::filesystem::path config_file = config_dir_of(home.path()) / "config.json";
  // A directory where the settings file should be: writing it fails.
  std::filesystem::create_directories(config_file);
  auto host = DevhostProcess::start(kQuietFlags, home.path());

  HttpReply reply = host.post("save_config", valid_save_request());
  EXPECT_EQ(reply.status, 400);
  Json error = reply.json();
  ASSERT_TRUE(error.is_object()) << reply.body;
  EXPECT_EQ(keys_of(error), (std::vector<std::string>{"name", "message"}));
  EXPECT_EQ(error["name"], "Generic");
  std::string message = error["message"].get<std::string>();
  std::string prefix = "failed to save settings into \"" + config_file.string() + "\": Io(";
  // Only the beginning is compared, because what follows comes from the failed write itself.
  EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
  // The body is the object itself, nothing wrapped around it.
  EXPECT_EQ(reply.body, error.dump());

  // The directory in place of the file cannot be read as settings, and loading then falls back to
  // the defaults instead of failing.
  HttpReply loaded = host.post("load_config", Json::object());
  EXPECT_EQ(loaded.json(), default_settings(home.path()));
}

TEST(DevhostFolderPicker, AnswersTheFolderGivenOnTheCommandLine) {
  TempDir home;
  auto host =
      DevhostProcess::start({"--speech", "fake", "--audio", "null", "--pick-folder", "/srv/日本語 libs"}, home.path());
  HttpReply reply = host.post("plugin:dialog|open", Json{{"options", {{"directory", true}}}});
  EXPECT_EQ(reply.status, 200);
  // A path with a space and non-ASCII characters must come through the command line and the JSON
  // answer unchanged.
  EXPECT_EQ(reply.json(), Json("/srv/日本語 libs"));
}

TEST(DevhostProcessControl, TerminationSignalsEndIt) {
  for (int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    TempDir home;
    auto host = DevhostProcess::start(kQuietFlags, home.path());
    host.signal(signal_number);
    // The exit code follows the shell convention of 128 plus the signal number: 130 for SIGINT and
    // 143 for SIGTERM.
    EXPECT_EQ(host.wait_for_exit(std::chrono::seconds(10)), 128 + signal_number);
  }
}

TEST(DevhostProcessControl, BadArgumentsPrintUsageAndExitWithTwo) {
  // The cases cover unknown options, options without their value, a port above 65535 or with
  // trailing letters, a value given to a plain switch, and a stray word. "fake" is accepted for
  // --speech but not for --audio, so each option checks its own list.
  std::vector<std::vector<std::string>> cases = {
      {"--bogus"},          {"--port"},          {"--port", "70000"}, {"--port", "12x"},
      {"--speech", "loud"}, {"--audio", "fake"}, {"--pick-folder"},   {"--no-config-dir=yes"},
      {"positional"},       {"--pick-file"},     {"--pick-save"},
  };
  for (const auto& flags : cases) {
    SCOPED_TRACE(flags.front() + (flags.size() > 1 ? " " + flags[1] : ""));
    TempDir home;
    auto host = DevhostProcess::launch(flags, home.path());
    EXPECT_EQ(host.wait_for_exit(), 2);
    EXPECT_NE(host.stderr_text().find("usage: quillora-devhost"), std::string::npos);
    // The usage text goes to standard error alone; standard output stays empty, so nobody reading
    // it can mistake it for a listening line.
    EXPECT_EQ(host.stdout_text(), "");
  }
}

TEST(DevhostProcessControl, ListensOnTheRequestedPort) {
  // Ask the system for a free port, release it, and have the devhost take it.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, which makes bind choose a free one. getsockname then
  // writes the chosen port back into the same structure, in network byte order, hence the ntohs.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  int port = ntohs(address.sin_port);
  ::close(probe);

  TempDir home;
  auto host =
      DevhostProcess::start({"--speech", "fake", "--audio", "null", "--port", std::to_string(port)}, home.path());
  EXPECT_EQ(host.port(), port);
  EXPECT_EQ(host.get("/").status, 200);
}

}  // namespace
}  // namespace quillora
