// The table of every command the page may call, in one place.
#include "commands/config.hpp"
#include "commands/load_library_files.hpp"
#include "commands/state.hpp"
#include "commands/study_log.hpp"

namespace quillora {

// Each entry ties the name the page uses to a function and to descriptions of its arguments. After
// Handle{}, the study-log entries list theirs in the order of the function's parameters, so a
// change to a signature must be made here too.
Dispatcher make_application_dispatcher() {
  using namespace arg;
  std::vector<CommandEntry> commands;
  commands.push_back(sync_command<load_config>("load_config", Handle{}, Shared<CommandEnvConfig>{"config"}));
  commands.push_back(sync_command<save_config>("save_config", Handle{}, Shared<CommandEnvConfig>{"config"},
                                               FromJson<SaveConfigRequest>{"req"}));
  commands.push_back(
      sync_command<load_library_files>("load_library_files", Handle{}, FromJson<LoadLibraryFileRequest>{"req"}));
  // The insert alone among the study-log commands also takes the shared configuration, between the
  // pool and the request.
  commands.push_back(sync_command<insert_study_log>("insert_study_log", Handle{}, Shared<CommandEnvPool>{"pool"},
                                                    Shared<CommandEnvConfig>{"config"},
                                                    FromJson<InsertStudyLogRequest>{"req"}));
  commands.push_back(sync_command<fetch_rows_by_query>("fetch_rows_by_query", Handle{}, Shared<CommandEnvPool>{"pool"},
                                                       FromJson<FetchRowsByQueryRequest>{"req"}));
  commands.push_back(sync_command<fetch_study_logs>("fetch_study_logs", Handle{}, Shared<CommandEnvPool>{"pool"},
                                                    FromJson<FetchStudyLogsRequest>{"req"}));
  commands.push_back(sync_command<fetch_recent_study_log_summaries>(
      "fetch_recent_study_log_summaries", Handle{}, Shared<CommandEnvPool>{"pool"},
      FromJson<FetchRecentStudyLogSummariesRequest>{"req"}));
  // The dispatcher is given the finished list, so a new command must be added above this line.
  return Dispatcher(std::move(commands));
}

}  // namespace quillora
