// Calls the application's commands as the page would: the input is a
// command's name, a line feed, then the argument object as JSON text (any
// other JSON value is sent as its "req"); a name the table does not hold ends
// the run at once. The commands run against a
// temporary configuration folder and database, the fake synthesiser, the
// silent audio output and an opener that starts nothing. Every call must
// answer exactly once, with a result that can be sent to the page or a
// rejection that is a string or a {"name", "message"} error; a crash or a
// hang is a finding too.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "commands/dispatcher.hpp"
#include "domain/audio/audio_player.hpp"
#include "domain/library/library_creation.hpp"
#include "domain/opener.hpp"
#include "domain/settings/config.hpp"
#include "domain/study_log/pool.hpp"
#include "services/audio/null_output.hpp"
#include "services/speech/fake_synthesiser.hpp"
#include "support/fake_app_handle.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace quillora;

class SilentOpener final : public Opener {
 public:
  Result<> open(const std::string&) override { return {}; }
  Result<> reveal(const std::filesystem::path&) override { return {}; }
};

// The process's working directory becomes the workspace: settings may name a
// relative library folder, which then lies inside it. Gives the configuration
// folder.
std::filesystem::path enter(const testing::TempDir& workspace) {
  if (::chdir(workspace.path().c_str()) != 0) std::abort();
  std::filesystem::create_directories(workspace / "config");
  std::filesystem::create_directories(workspace / "library");
  return workspace / "config";
}

// Built on the first call and destroyed when the process exits; the workspace
// is the first member, so it is removed last, after the database is closed.
struct Environment {
  testing::TempDir workspace;
  std::filesystem::path config_dir = enter(workspace);
  testing::FakeAppHandle app{config_dir};
  Dispatcher dispatcher = make_application_dispatcher();
  std::vector<std::string> names = dispatcher.names();

  Environment() {
    Registry& registry = app.registry();
    registry.manage(std::make_shared<AudioPlayer>(create_audio_player(open_null_output)));
    registry.manage(std::make_shared<CommandEnvTts>(make_fake_synthesiser()));
    registry.manage<Opener>(std::make_shared<SilentOpener>());
    auto pool = start_database(app.runtime(), "sqlite://" + (config_dir / "database.db").string());
    if (!pool) std::abort();
    registry.manage(std::make_shared<CommandEnvPool>(*pool));
    registry.manage(std::make_shared<CommandEnvConfig>(
        std::make_unique<ConfigImpl>((workspace / "library").string(), std::nullopt)));
    registry.manage(std::make_shared<LibraryCreation>());
  }
};

// Keeps every file the commands write inside the workspace: a library folder
// given as a path is replaced by the workspace's own, and SQL that could
// write a database file elsewhere is not sent.
bool confine(const std::string& command, Json& args) {
  if (command == "save_config" && args.is_object()) {
    auto req = args.find("req");
    if (req != args.end() && req->is_object()) {
      auto config = req->find("config");
      if (config != req->end() && config->is_object()) {
        auto root = config->find("library_root_path");
        if (root != config->end() && root->is_string()) {
          std::string path = root->get<std::string>();
          if (path.find('/') != std::string::npos || path == "..") *root = "library";
        }
      }
    }
  }
  // Libraries are made from text only: a media file named by the input could
  // be any device or file on the machine, decoded for as long as its times say.
  if (command == "create_library" && args.is_object()) {
    auto req = args.find("req");
    if (req != args.end() && req->is_object() && req->contains("media_path")) (*req)["media_path"] = nullptr;
  }
  if (command == "fetch_rows_by_query") {
    std::string text = args.dump(-1, ' ', false, Json::error_handler_t::replace);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text.find("attach") != std::string::npos || text.find("vacuum") != std::string::npos) return false;
  }
  return true;
}

bool is_page_value(const Json& value) {
  try {
    (void)value.dump();  // what the bridge sends: fails on text that is not UTF-8
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

bool is_rejection(const Json& value) {
  if (value.is_string()) return true;
  return value.is_object() && value.size() == 2 && value.begin().key() == "name" && value["name"].is_string() &&
         value.contains("message") && value["message"].is_string() &&
         (value["name"] == "Generic" || value["name"] == "Shell");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Environment environment;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t end_of_name = input.find('\n');
  if (end_of_name == std::string_view::npos) return 0;
  std::string command(input.substr(0, end_of_name));
  if (std::find(environment.names.begin(), environment.names.end(), command) == environment.names.end()) return 0;
  Json args = Json::parse(input.substr(end_of_name + 1), nullptr, false);
  if (args.is_discarded()) return 0;
  if (!args.is_object()) args = Json{{"req", std::move(args)}};
  if (!confine(command, args)) return 0;

  auto answers = std::make_shared<std::atomic<int>>(0);
  auto answer = std::make_shared<std::promise<Outcome>>();
  auto answered = answer->get_future();
  bool found = environment.dispatcher.dispatch(Invocation{command, std::move(args), &environment.app, nullptr},
                                               [answers, answer](Outcome outcome) {
                                                 if (++*answers != 1) std::abort();  // answered twice
                                                 answer->set_value(std::move(outcome));
                                               });
  if (!found) std::abort();
  Outcome outcome = answered.get();
  if (outcome ? !is_page_value(*outcome) : !(is_page_value(outcome.error()) && is_rejection(outcome.error()))) {
    std::abort();
  }
  return 0;
}
