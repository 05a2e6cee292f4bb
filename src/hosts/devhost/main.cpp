// quillora-devhost: the application's native half without a window, serving
// the embedded interface and the command bridge over loopback HTTP.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <span>

#include "commands/bridge.hpp"
#include "commands/dispatcher.hpp"
#include "domain/audio/audio_player.hpp"
#include "hosts/common/startup.hpp"
#include "hosts/devhost/app.hpp"
#include "hosts/devhost/event_loop.hpp"
#include "hosts/devhost/options.hpp"
#include "hosts/devhost/routes.hpp"
#include "hosts/devhost/server.hpp"
#include "hosts/devhost/signals.hpp"
#include "services/backends.hpp"

using namespace quillora;
using namespace quillora::devhost;

namespace {

Backends chosen_backends(const Options& options) {
  Backends backends = system_backends();
  if (options.null_audio) backends.open_audio_output = null_audio_output();
  if (options.fake_speech) backends.create_synthesiser = fake_synthesiser();
  return backends;
}

FolderPicker folder_picker(const Options& options) {
  if (!options.pick_folder) return nullptr;  // answers null, as a cancelled dialog
  return [folder = *options.pick_folder](std::function<void(std::optional<std::string>)> done) { done(folder); };
}

// The file dialogs answer the paths given on the command line at once: the
// open dialog each of its paths in turn, then the last one again, so that a
// test can choose a recording and its subtitles one after the other.
FileDialogs file_dialogs(const Options& options) {
  FileDialogs dialogs;
  if (!options.pick_files.empty()) {
    auto asked = std::make_shared<std::atomic<std::size_t>>(0);
    dialogs.pick_file = [files = options.pick_files, asked](const std::vector<FileFilter>&,
                                                            std::function<void(std::optional<std::string>)> done) {
      done(files[std::min(asked->fetch_add(1), files.size() - 1)]);
    };
  }
  if (options.pick_save) {
    dialogs.pick_save = [file = *options.pick_save](
                            const std::string&, std::function<void(std::optional<std::string>)> done) { done(file); };
  }
  return dialogs;
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse_options(std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  if (!options) {
    std::fprintf(stderr, "quillora-devhost: %s\n%s", options.error().c_str(), kUsage);
    return 2;
  }
  end_on_termination_signals();

  // The application's start-up, in its order, without the window.
  Backends backends = chosen_backends(*options);
  AudioPlayer player = create_audio_player(backends.open_audio_output);
  Dispatcher dispatcher = make_application_dispatcher();
  AppDescription description = build_description();
  (void)description;

  DevhostApp app(!options->no_config_dir);
  Bridge bridge(dispatcher, app, folder_picker(*options), file_dialogs(*options));
  // This thread is the event loop: the hook runs on it before any command is served.
  run_setup_hook(app, std::move(player), backends);

  auto listener = Listener::open(options->port);
  if (!listener) {
    std::fprintf(stderr, "quillora-devhost: %s\n", listener.error().c_str());
    return 1;
  }
  std::printf("listening on http://127.0.0.1:%u/ key %s\n", static_cast<unsigned>(listener->port()),
              bridge.key().c_str());
  std::fflush(stdout);

  EventLoop loop;
  Routes routes(bridge, loop);
  listener->serve_in_background([&routes](const HttpRequest& request) { return routes.handle(request); });
  loop.run();
}
