// The table of every command the page may call, in one place.
#include "commands/config.hpp"
#include "commands/debug.hpp"
#include "commands/diagnose.hpp"
#include "commands/dictionary.hpp"
#include "commands/dispatcher.hpp"
#include "commands/load_library_files.hpp"
#include "commands/play.hpp"
#include "commands/preferences.hpp"
#include "commands/reveal_library_directory.hpp"
#include "commands/speak.hpp"
#include "commands/study_log.hpp"
#include "commands/study_log_files.hpp"

namespace quillora {

Dispatcher make_application_dispatcher() {
  using namespace arg;
  std::vector<CommandEntry> commands;
  commands.push_back(sync_command<load_config>("load_config", Handle{}, Shared<CommandEnvConfig>{"config"}));
  commands.push_back(sync_command<save_config>("save_config", Handle{}, Shared<CommandEnvConfig>{"config"},
                                               FromJson<SaveConfigRequest>{"req"}));
  commands.push_back(
      sync_command<load_library_files>("load_library_files", Handle{}, FromJson<LoadLibraryFileRequest>{"req"}));
  commands.push_back(sync_command<insert_study_log>("insert_study_log", Shared<CommandEnvPool>{"pool"},
                                                    Shared<CommandEnvConfig>{"config"},
                                                    FromJson<InsertStudyLogRequest>{"req"}));
  commands.push_back(sync_command<fetch_rows_by_query>("fetch_rows_by_query", Shared<CommandEnvPool>{"pool"},
                                                       FromJson<FetchRowsByQueryRequest>{"req"}));
  commands.push_back(sync_command<fetch_study_logs>("fetch_study_logs", Shared<CommandEnvPool>{"pool"},
                                                    FromJson<FetchStudyLogsRequest>{"req"}));
  commands.push_back(
      sync_command<fetch_recent_study_log_summaries>("fetch_recent_study_log_summaries", Shared<CommandEnvPool>{"pool"},
                                                     FromJson<FetchRecentStudyLogSummariesRequest>{"req"}));
  commands.push_back(sync_command<play>("play", Shared<AudioPlayer>{"player"}, Shared<CommandEnvConfig>{"config"},
                                        FromJson<PlayRequest>{"req"}));
  commands.push_back(sync_command<greet>("greet", FromJson<std::string>{"name"}));
  commands.push_back(sync_command<speak>("speak", Shared<CommandEnvTts>{"tts"}, Shared<CommandEnvConfig>{"config"},
                                         FromJson<SpeakRequest>{"req"}));
  commands.push_back(sync_command<toggle_devtools>("toggle_devtools", Handle{}));
  // The voice list may have to wait for the speech service (on a first start
  // it starts the service and lists anew, seconds of work), so the two
  // commands that report it answer from a worker: the window's thread goes
  // on serving and drawing the page meanwhile.
  // The synthesiser is one shared value; "tt" and "tts" are only the argument
  // names the refusal for a missing value shows, as diagnose and list_voices
  // on one side and speak and greet_in_english on the other have always named it.
  commands.push_back(
      async_command<diagnose>("diagnose", Handle{}, Shared<CommandEnvTts>{"tt"}, FromJson<DiagnoseRequest>{"req"}));
  commands.push_back(sync_command<return_error>("return_error", Shared<AudioPlayer>{"player"}));
  commands.push_back(async_command<list_voices>("list_voices", Shared<CommandEnvTts>{"tt"}));
  commands.push_back(
      sync_command<greet_in_english>("greet_in_english", Shared<CommandEnvTts>{"tts"}, FromJson<std::string>{"name"}));
  commands.push_back(sync_command<show_context_menu>("show_context_menu", Handle{}, CallingWindow{}));
  commands.push_back(sync_command<search_in_dictionary>("search_in_dictionary", Shared<Opener>{"opener"},
                                                        FromJson<SearchInDictionaryRequest>{"req"}));
  commands.push_back(async_command<reveal_library_directory>(
      "reveal_library_directory", Handle{}, Shared<Opener>{"opener"}, FromJson<RevealLibraryDirectoryRequest>{"req"}));
  commands.push_back(sync_command<load_preferences>("load_preferences", Handle{}));
  commands.push_back(
      sync_command<save_preferences>("save_preferences", Handle{}, FromJson<SavePreferencesRequest>{"req"}));
  // The study log as files: copies, archives and merges of the whole log take
  // seconds on a large one, so these answer from a worker and the window's
  // thread goes on drawing meanwhile.
  commands.push_back(async_command<list_backups>("list_backups", Shared<StudyLogBackups>{"backups"},
                                                 FromJson<ListBackupsRequest>{"req"}));
  commands.push_back(async_command<restore_backup>("restore_backup", Shared<CommandEnvPool>{"pool"},
                                                   Shared<StudyLogBackups>{"backups"},
                                                   FromJson<RestoreBackupRequest>{"req"}));
  commands.push_back(async_command<export_study_log>("export_study_log", Handle{}, Shared<CommandEnvPool>{"pool"},
                                                     Shared<CommandEnvConfig>{"config"},
                                                     FromJson<ExportStudyLogRequest>{"req"}));
  commands.push_back(async_command<import_study_log>("import_study_log", Shared<CommandEnvPool>{"pool"},
                                                     FromJson<ImportStudyLogRequest>{"req"}));
  return Dispatcher(std::move(commands));
}

}  // namespace quillora
