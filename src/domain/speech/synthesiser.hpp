// Speech synthesis: the synthesiser interface, the voice record, and the two
// speech operations the commands use (`voices` and `speak`).
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/guarded.hpp"
#include "base/json.hpp"
#include "domain/speech/phrase_breaks.hpp"

namespace quillora {

struct SpeechError {
  std::string debug;  // the synthesiser error's debug text
};

template <typename T = void>
using SpeechResult = std::expected<T, SpeechError>;

enum class Gender { Male, Female };

struct Voice {
  std::string id;
  std::string name;
  std::optional<Gender> gender;
  std::string language;

  // {"id", "name", "gender" (null when unknown), "language"}, in that order.
  Json to_json() const;
  // The voice `to_json` wrote; nothing when a key is missing or of another kind.
  static std::optional<Voice> from_json(const Json& value);
  bool operator==(const Voice&) const = default;
};

// What the synthesiser can do, as `diagnose` reports it.
struct SpeechFeatures {
  bool is_speaking = false;
  bool pitch = false;
  bool rate = false;
  bool stop = false;
  bool utterance_callbacks = false;
  bool voice = false;
  bool get_voice = false;
  bool volume = false;

  // The eight keys in the order above.
  Json to_json() const;
};

// The operating system's speech service. Speaking never waits for the utterance.
class Synthesiser {
 public:
  virtual ~Synthesiser() = default;
  virtual SpeechFeatures features() const = 0;
  // Every installed voice, in the service's order.
  virtual SpeechResult<std::vector<Voice>> voices() = 0;
  // Later utterances use this voice.
  virtual SpeechResult<> set_voice(const Voice& voice) = 0;
  // Later utterances are spoken at this listening speed (0.5..1.0): 1.0 is
  // the voice's normal rate, 0.5 takes about twice as long.
  virtual SpeechResult<> set_playback_rate(double playback_rate) = 0;
  // Hands the text over; with interrupt, speech in progress stops first,
  // otherwise the text is queued behind it.
  virtual SpeechResult<> speak(std::string_view text, bool interrupt) = 0;
  // Speaks the parts with their pauses. This form hands them over as
  // separate utterances, the first interrupting, which the service speaks
  // one after the other with its own short gap; a service whose voice
  // honours SSML breaks sends one text with the breaks instead.
  virtual SpeechResult<> speak_parts(const std::vector<SpokenPart>& parts, bool interrupt);
};

using SynthesiserFactory = std::function<std::expected<std::unique_ptr<Synthesiser>, SpeechError>()>;

struct CommandEnvTts {
  explicit CommandEnvTts(std::unique_ptr<Synthesiser> synthesiser) : tts(std::move(synthesiser)) {}
  Guarded<std::unique_ptr<Synthesiser>> tts;
};

// Says that getting the voices failed; `list_voices` and `diagnose` start their message with it.
inline constexpr std::string_view kVoiceListingPrefix = "failed to get voices from the speech synthesiser: ";

// The speech operations behind the commands.
namespace tts {

// True for the 24 novelty system voices that are never offered.
bool is_excluded_voice(std::string_view id);

// The installed voices without the excluded ones; Generic "Failed to get voices" on failure.
Result<std::vector<Voice>> voices(Synthesiser& synthesiser);

// Selects voice_id (when given and installed, matched byte for byte; without
// one, the default voice of default_voice.hpp) and speaks the text at the
// listening speed, interrupting speech in progress. With phrase_pauses the
// text's phrases are spoken with a pause between them, and the whole is said
// repeat_count times; with neither the text is one utterance, as plain speech
// always is.
Result<> speak(Synthesiser& synthesiser, std::string_view text, const std::optional<std::string>& voice_id,
               double playback_rate = 1.0, bool phrase_pauses = false, int repeat_count = 1);

}  // namespace tts

}  // namespace quillora
