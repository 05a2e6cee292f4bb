// The table of every command the page may call, in one place, with where each
// runs: only what is instant or must touch the window runs on the window's
// thread; whatever touches the database, a file, a folder, audio, speech or
// another program answers from the worker of its resource.
#include "commands/config.hpp"
#include "commands/debug.hpp"
#include "commands/diagnose.hpp"
#include "commands/dictionary.hpp"
#include "commands/dispatcher.hpp"
#include "commands/library_creation.hpp"
#include "commands/load_library_files.hpp"
#include "commands/play.hpp"
#include "commands/play_media_span.hpp"
#include "commands/preferences.hpp"
#include "commands/reveal_library_directory.hpp"
#include "commands/speak.hpp"
#include "commands/study_log.hpp"
#include "commands/study_log_files.hpp"

namespace quillora {

Dispatcher make_application_dispatcher() {
  using namespace arg;
  std::vector<CommandEntry> commands;
  commands.push_back(
      command_on<load_config>(RunsOn::Settings, "load_config", Handle{}, Shared<CommandEnvConfig>{"config"}));
  commands.push_back(command_on<save_config>(RunsOn::Settings, "save_config", Handle{},
                                             Shared<CommandEnvConfig>{"config"}, FromJson<SaveConfigRequest>{"req"}));
  commands.push_back(command_on<load_library_files>(RunsOn::Libraries, "load_library_files", Handle{},
                                                    FromJson<LoadLibraryFileRequest>{"req"}));
  commands.push_back(command_on<insert_study_log>(RunsOn::Database, "insert_study_log", Shared<CommandEnvPool>{"pool"},
                                                  Shared<CommandEnvConfig>{"config"},
                                                  FromJson<InsertStudyLogRequest>{"req"}));
  commands.push_back(command_on<fetch_rows_by_query>(RunsOn::Database, "fetch_rows_by_query",
                                                     Shared<CommandEnvPool>{"pool"},
                                                     FromJson<FetchRowsByQueryRequest>{"req"}));
  commands.push_back(command_on<fetch_study_logs>(RunsOn::Database, "fetch_study_logs", Shared<CommandEnvPool>{"pool"},
                                                  FromJson<FetchStudyLogsRequest>{"req"}));
  commands.push_back(command_on<fetch_recent_study_log_summaries>(
      RunsOn::Database, "fetch_recent_study_log_summaries", Shared<CommandEnvPool>{"pool"},
      FromJson<FetchRecentStudyLogSummariesRequest>{"req"}));
  commands.push_back(command_on<play>(RunsOn::Audio, "play", Shared<AudioPlayer>{"player"},
                                      Shared<CommandEnvConfig>{"config"}, FromJson<PlayRequest>{"req"}));
  commands.push_back(sync_command<greet>("greet", FromJson<std::string>{"name"}));
  commands.push_back(command_on<speak>(RunsOn::Speech, "speak", Shared<CommandEnvTts>{"tts"},
                                       Shared<CommandEnvConfig>{"config"}, FromJson<SpeakRequest>{"req"}));
  commands.push_back(sync_command<toggle_devtools>("toggle_devtools", Handle{}));
  // The voice list may have to wait for the speech service (on a first start
  // it starts the service and lists anew, seconds of work), so the two
  // commands that report it answer from any worker, not behind a speak.
  // The synthesiser is one shared value; "tt" and "tts" are only the argument
  // names the refusal for a missing value shows, as diagnose and list_voices
  // on one side and speak and greet_in_english on the other have always named it.
  commands.push_back(
      async_command<diagnose>("diagnose", Handle{}, Shared<CommandEnvTts>{"tt"}, FromJson<DiagnoseRequest>{"req"}));
  commands.push_back(command_on<return_error>(RunsOn::Libraries, "return_error", Shared<AudioPlayer>{"player"}));
  commands.push_back(async_command<list_voices>("list_voices", Shared<CommandEnvTts>{"tt"}));
  commands.push_back(command_on<greet_in_english>(RunsOn::Speech, "greet_in_english", Shared<CommandEnvTts>{"tts"},
                                                  FromJson<std::string>{"name"}));
  commands.push_back(sync_command<show_context_menu>("show_context_menu", Handle{}, CallingWindow{}));
  commands.push_back(command_on<search_in_dictionary>(RunsOn::Opener, "search_in_dictionary", Shared<Opener>{"opener"},
                                                      FromJson<SearchInDictionaryRequest>{"req"}));
  commands.push_back(command_on<reveal_library_directory>(RunsOn::Opener, "reveal_library_directory", Handle{},
                                                          Shared<Opener>{"opener"},
                                                          FromJson<RevealLibraryDirectoryRequest>{"req"}));
  commands.push_back(command_on<load_preferences>(RunsOn::Settings, "load_preferences", Handle{}));
  commands.push_back(command_on<save_preferences>(RunsOn::Settings, "save_preferences", Handle{},
                                                  FromJson<SavePreferencesRequest>{"req"}));
  // Scales the web view and writes nothing: the page keeps the zoom with
  // save_preferences, on the settings' worker.
  commands.push_back(command_on<set_zoom>(RunsOn::Window, "set_zoom", Handle{}, FromJson<SetZoomRequest>{"req"}));
  // The study log as files. Copies, archives and merges of the whole log run
  // on the database's worker, in order with the other study-log commands;
  // listing the backups reads only their folder.
  commands.push_back(command_on<list_backups>(RunsOn::AnyWorker, "list_backups", Shared<StudyLogBackups>{"backups"},
                                              FromJson<ListBackupsRequest>{"req"}));
  commands.push_back(command_on<restore_backup>(RunsOn::Database, "restore_backup", Shared<CommandEnvPool>{"pool"},
                                                Shared<StudyLogBackups>{"backups"},
                                                FromJson<RestoreBackupRequest>{"req"}));
  commands.push_back(command_on<export_study_log>(RunsOn::Database, "export_study_log", Handle{},
                                                  Shared<CommandEnvPool>{"pool"}, Shared<CommandEnvConfig>{"config"},
                                                  FromJson<ExportStudyLogRequest>{"req"}));
  commands.push_back(command_on<import_study_log>(RunsOn::Database, "import_study_log", Shared<CommandEnvPool>{"pool"},
                                                  FromJson<ImportStudyLogRequest>{"req"}));
  // Libraries made in the application. Splitting and reading are short work
  // off the window; a creation runs for as long as its media takes on a
  // worker of the runtime, so that the progress and cancel calls, which only
  // read or set a flag, answer at once from the window's thread.
  commands.push_back(command_on<split_text_into_sentences>(RunsOn::AnyWorker, "split_text_into_sentences",
                                                           FromJson<SplitTextIntoSentencesRequest>{"req"}));
  commands.push_back(
      command_on<read_text_file>(RunsOn::AnyWorker, "read_text_file", FromJson<ReadTextFileRequest>{"req"}));
  commands.push_back(
      command_on<read_subtitles>(RunsOn::AnyWorker, "read_subtitles", FromJson<ReadSubtitlesRequest>{"req"}));
  // A sentence's stretch of the chosen recording, decoded and played in order
  // with the other playbacks.
  commands.push_back(command_on<play_media_span>(RunsOn::Audio, "play_media_span", Shared<AudioPlayer>{"player"},
                                                 FromJson<PlayMediaSpanRequest>{"req"}));
  commands.push_back(command_on<create_library>(RunsOn::AnyWorker, "create_library", Handle{},
                                                Shared<LibraryCreation>{"creation"},
                                                FromJson<CreateLibraryRequest>{"req"}));
  commands.push_back(command_on<library_creation_progress>(RunsOn::Window, "library_creation_progress",
                                                           Shared<LibraryCreation>{"creation"}));
  commands.push_back(command_on<cancel_library_creation>(RunsOn::Window, "cancel_library_creation",
                                                         Shared<LibraryCreation>{"creation"}));
  return Dispatcher(std::move(commands));
}

}  // namespace quillora
