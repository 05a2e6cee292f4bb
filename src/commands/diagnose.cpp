/*
 * Gathers the state of speech, storage and backups into one JSON report. A step that fails adds a
 * line to the message list and leaves a fallback in its field, so the remaining steps still run.
 */
#include "commands/diagnose.hpp"

#include "base/app_identity.hpp"
#include "base/registry.hpp"
#include "base/utf8.hpp"
#include "domain/speech/default_voice.hpp"
#include "domain/study_log/study_log_backups.hpp"

namespace quillora {

std::expected<DiagnoseRequest, std::string> DiagnoseRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct DiagnoseRequest");
  // There are no fields to read, so only an error the reader already holds after construction can
  // refuse the request.
  if (reader.error()) return std::unexpected(*reader.error());
  return DiagnoseRequest{};
}

CommandResult<> diagnose(AppHandle& handle, CommandEnvTts& tt, const DiagnoseRequest&) {
  Json messages = Json::array();
  auto synthesiser = tt.tts.lock();

  Json out = Json::object();
  out["tts_feature"] = (*synthesiser)->features().to_json();

  // Every voice, the excluded ones included.
  Json voices = Json::array();
  // Stays null if listing fails or no default is found.
  Json default_voice = nullptr;
  if (auto listed = (*synthesiser)->voices()) {
    for (const Voice& voice : *listed) voices.push_back(voice.to_json());
    if (auto chosen = tts::default_voice(*listed)) default_voice = chosen->to_json();
  } else {
    messages.push_back(std::string(kVoiceListingPrefix) + listed.error().debug);
  }
  out["tts_voices"] = std::move(voices);

  if (auto dir = handle.app_config_dir()) {
    std::string path = (*dir / "database.db").string();
    // JSON text must be valid UTF-8, so a path that is not becomes null, without a message. An
    // unresolved directory gives "" and a message instead.
    out["database_path"] = is_valid_utf8(path) ? Json(path) : Json(nullptr);
  } else {
    messages.push_back(std::string(kConfigDirPrefix) + dir.error().debug);
    out["database_path"] = "";
  }

  // A failed automatic backup is reported here as well as on standard error.
  if (auto backups = handle.registry().try_get<StudyLogBackups>()) {
    if (auto failure = backups->last_failure()) messages.push_back(*failure);
  }

  out["version"] = std::string(kAppVersion);
  out["error_messages"] = std::move(messages);
  out["default_voice"] = std::move(default_voice);
  return out;
}

}  // namespace quillora
