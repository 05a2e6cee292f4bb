#include "commands/speak.hpp"

#include "domain/settings/playback_rate.hpp"
#include "domain/speech/default_voice.hpp"

namespace quillora {

std::expected<SpeakRequest, std::string> SpeakRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct SpeakRequest");
  auto text = reader.required<std::string>("text");
  auto rate = optional_playback_rate(reader);
  if (!rate) return std::unexpected(rate.error());
  auto phrase_pauses = reader.optional<bool>("phrase_pauses");
  auto repeats = optional_repeat_count(reader);
  if (!repeats) return std::unexpected(repeats.error());
  return SpeakRequest{std::move(text), *rate, phrase_pauses.value_or(false), *repeats};
}

CommandResult<> speak(CommandEnvTts& tts, CommandEnvConfig& config, const SpeakRequest& req) {
  // Always the synthesiser first, then the settings. The settings are held
  // only while the voice is read: a speech service that does not answer must
  // not hold up the calls that read or save them.
  auto synthesiser = tts.tts.lock();
  auto voice_id = [&config] {
    auto settings = config.config.lock();
    return (*settings)->voice_id();
  }();
  auto spoken = tts::speak(**synthesiser, req.text, voice_id, req.playback_rate, req.phrase_pauses, req.repeat_count);
  if (!spoken) return std::unexpected(CommandError::generic("Failed to speak: " + spoken.error().debug()));
  return nullptr;
}

CommandResult<> list_voices(CommandEnvTts& tt) {
  auto synthesiser = tt.tts.lock();
  auto voices = tts::voices(**synthesiser);
  if (!voices) return std::unexpected(CommandError::generic(std::string(kVoiceListingPrefix) + voices.error().debug()));
  Json list = Json::array();
  for (const Voice& voice : *voices) list.push_back(voice.to_json());
  Json out = Json::object();
  out["voices"] = std::move(list);
  auto recommended = tts::default_voice(*voices);
  out["default_voice_id"] = recommended ? Json(recommended->id) : Json(nullptr);
  return out;
}

}  // namespace quillora
