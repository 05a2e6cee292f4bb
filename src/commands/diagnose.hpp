// diagnose: what the speech synthesiser can do, its voices, where the study
// log lives and the version, with the problems met on the way, and the voice
// that speaks when none is chosen ("default_voice", last; null when none of
// the default order is installed or the voices could not be listed).
#pragma once

#include "commands/dispatcher.hpp"
#include "domain/speech/synthesiser.hpp"

namespace quillora {

struct DiagnoseRequest {
  static std::expected<DiagnoseRequest, std::string> from_json(const Json& value);
};

// Says that the configuration directory could not be resolved.
inline constexpr std::string_view kConfigDirPrefix = "failed to get the app config directory: ";

// Never fails: problems become "error_messages".
CommandResult<> diagnose(AppHandle& handle, CommandEnvTts& tt, const DiagnoseRequest& req);

}  // namespace quillora
