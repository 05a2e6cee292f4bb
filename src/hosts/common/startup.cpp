/*
 * Carries the native side from start to close, with the registry as the shared state between the
 * two. build_description checks that the interface is embedded, run_setup_hook then registers the
 * player, synthesiser, opener, library creation, database pool, backups and settings, and the two
 * closing functions look some of these up again. What could not be registered at start is simply
 * absent at close, and the closing functions then return without doing anything.
 */
#include "hosts/common/startup.hpp"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "base/error.hpp"
#include "base/fatal.hpp"
#include "base/registry.hpp"
#include "base/runtime.hpp"
#include "base/standard_error.hpp"
#include "base/utf8.hpp"
#include "domain/library/library_creation.hpp"
#include "domain/settings/config.hpp"
#include "domain/settings/preferences.hpp"
#include "domain/study_log/pool.hpp"
#include "domain/study_log/study_log_backups.hpp"
#include "hosts/common/assets.hpp"

namespace quillora {

namespace {

// Long enough for the page's first screen, so that the day's copy never
// competes with it for the disk.
constexpr std::chrono::milliseconds kDailyBackupAfter(2000);

// An empty asset table is the one way this fails; build_description turns the empty result into
// exit code 101.
std::optional<AppDescription> describe() {
  if (embedded_assets().empty()) return std::nullopt;
  return AppDescription{};
}

// The page's zoom as the learner left it, set before the page is drawn. A
// missing or bad file leaves the page as designed; the page's own read of
// the file reports it.
void restore_zoom(AppHandle& app, const std::filesystem::path& config_dir) {
  auto window = app.get_webview_window("main");
  // A host without a window, such as the devhost, leaves here before the preferences file is read.
  if (!window) return;
  auto preferences = Preferences::read_from_file(preferences_file_in(config_dir));
  if (preferences && preferences->zoom != kDefaultZoom) window->set_zoom(preferences->zoom);
}

// The day's copy of the study log, made a little after start on a thread of
// its own, when the per-user data folder is known.
void start_automatic_backups(AppHandle& app, std::shared_ptr<CommandEnvPool> pool) {
  auto data_dir = app.app_data_dir();
  if (!data_dir) {
    write_to_stderr("app data directory not found; the study log is not backed up\n");
    return;
  }
  auto backups = std::make_shared<StudyLogBackups>(*data_dir / "backups");
  // Registered so that back_up_on_close can find the same object and cancel the waiting copy.
  // Without a data folder nothing is registered, and closing makes no backup either.
  app.registry().manage(backups);
  backups->start_daily_backup(std::move(pool), kDailyBackupAfter);
}

}  // namespace

AppDescription build_description() {
  struct Job {
    std::optional<AppDescription> result;
  } job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 8388608 is 8 * 1024 * 1024 bytes, the 8 MiB named in the failure message below.
  pthread_attr_setstacksize(&attr, 8388608);
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attr,
      [](void* arg) -> void* {
        static_cast<Job*>(arg)->result = describe();
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) fatal("unable to create thread with 8MiB stack");
  // The thread writes into job, which lives in this stack frame, so the join has to come before
  // job is read or the function returns.
  pthread_join(thread, nullptr);
  if (!job.result) {
    write_to_stderr("failed to build the generated application description: no embedded assets\n");
    std::exit(101);
  }
  return *job.result;
}

void back_up_on_close(AppHandle& app) {
  auto backups = app.registry().try_get<StudyLogBackups>();
  auto shared_pool = app.registry().try_get<CommandEnvPool>();
  if (!backups || !shared_pool) return;
  // The waiting daily copy is called off before the copy below is made, so that closing does not
  // leave both to run.
  backups->cancel_daily_backup();
  // Takes its own reference to the pool; the temporary returned by lock() ends with this
  // statement, so it is not held during the copy.
  std::shared_ptr<Pool> pool = *shared_pool->pool.lock();
  if (auto done = backups->back_up_if_changed(*pool, std::chrono::system_clock::now()); !done) {
    backups->report_failure(done.error());
  }
}

void stop_library_creation_on_close(AppHandle& app) {
  auto creation = app.registry().try_get<LibraryCreation>();
  if (!creation || !creation->progress().running) return;
  creation->cancel();
  // The creation looks at the request between chunks of a quarter second of audio.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Cancelling is only a request, so the running flag is polled every 20 ms until it drops or five
  // seconds have passed. The steady clock keeps the deadline right when the system time is changed
  // meanwhile. After the deadline the function returns even if the creation is still running.
  while (creation->progress().running && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void run_setup_hook(AppHandle& app, AudioPlayer player, const Backends& backends) {
  Registry& registry = app.registry();
  // The values that need no configuration directory are registered first, so they are present even
  // when the hook returns early below.
  registry.manage(std::make_shared<AudioPlayer>(std::move(player)));

  auto synthesiser = backends.create_synthesiser();
  if (!synthesiser) fatal("failed to initialize tts: " + synthesiser.error().debug);
  registry.manage(std::make_shared<CommandEnvTts>(std::move(*synthesiser)));
  registry.manage<Opener>(backends.create_opener());
  registry.manage(std::make_shared<LibraryCreation>());

  auto dir = app.app_config_dir();
  if (!dir) {
    write_to_stderr("app config directory not found (" + dir.error().debug + "); using the default settings\n");
    // On this path there is no database pool, no backup and no restored zoom: the hook ends with
    // default settings only, and later lookups of the pool find nothing.
    registry.manage(std::make_shared<CommandEnvConfig>(std::make_unique<ConfigImpl>(ConfigImpl::default_config())));
    return;
  }

  std::error_code ec;
  if (!std::filesystem::exists(*dir, ec)) {
    // An error from exists() also reads as "not there" and leads here; this call sets ec afresh,
    // so only its own outcome decides whether the start is fatal.
    std::filesystem::create_directories(*dir, ec);
    if (ec) fatal("failed to create the app config directory: " + Error::io_from_errno(ec.value()).debug());
    write_to_stderr("created missing directory: " + debug_quote(dir->string()) + "\n");
  }

  std::string db_path = (*dir / "database.db").string();
  if (!is_valid_utf8(db_path)) fatal("the database path is not valid UTF-8: " + debug_quote(db_path));
  std::string url = "sqlite://" + db_path;
  write_to_stderr("database_url: " + url + "\n");
  auto pool = start_database(app.runtime(), url);
  if (!pool) fatal("failed to start database: " + pool.error().debug());
  // One shared object serves both the registry and the backup thread, so both work through the
  // same pool.
  auto shared_pool = std::make_shared<CommandEnvPool>(std::move(*pool));
  registry.manage(shared_pool);
  start_automatic_backups(app, shared_pool);

  ConfigImpl config = ConfigImpl::read_from_file_or_default(settings_file_in(*dir));
  registry.manage(std::make_shared<CommandEnvConfig>(std::make_unique<ConfigImpl>(std::move(config))));

  restore_zoom(app, *dir);
}

}  // namespace quillora
