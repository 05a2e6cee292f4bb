/*
 * Writes voices and speech features as JSON, reads voices back, and runs the listing and speaking
 * operations on a Synthesiser. Listing drops the excluded voices, whereas speaking searches
 * everything installed for the chosen voice or tries the default candidates in turn. Speaking
 * selects the voice, then sets the speed, then hands over the text, because both settings apply to
 * later utterances only. They live in the synthesiser, not here, so what one call selects can
 * carry over to the next.
 */
#include "domain/speech/synthesiser.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "domain/speech/default_voice.hpp"

namespace quillora {

namespace {

constexpr std::string_view kExcludedPrefix = "com.apple.speech.synthesis.voice.";
constexpr std::array<std::string_view, 24> kExcludedNames = {
    "Agnes",   "Albert",   "Alex",     "BadNews",  "Bahh",     "Bells",      "Boing",   "Bruce",
    "Bubbles", "Cellos",   "Deranged", "Fred",     "GoodNews", "Hysterical", "Junior",  "Kathy",
    "Organ",   "Princess", "Ralph",    "Trinoids", "Vicki",    "Victoria",   "Whisper", "Zarvox",
};

// Each name is joined to the prefix and later compared as a whole identifier, so another voice
// under the same prefix is still offered.
std::unordered_set<std::string> excluded_identifiers() {
  std::unordered_set<std::string> set;
  for (std::string_view name : kExcludedNames) set.insert(std::string(kExcludedPrefix) + std::string(name));
  return set;
}

}  // namespace

Json Voice::to_json() const {
  Json out = Json::object();
  out["id"] = id;
  out["name"] = name;
  if (gender) {
    out["gender"] = *gender == Gender::Female ? "Female" : "Male";
  } else {
    out["gender"] = nullptr;
  }
  out["language"] = language;
  return out;
}

std::optional<Voice> Voice::from_json(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto text = [&](const char* key) -> const std::string* {
    auto it = value.find(key);
    // The pointer leads into `value` and no string is copied yet; a missing key and a value of
    // another kind both give null.
    return it != value.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* id = text("id");
  const std::string* name = text("name");
  const std::string* language = text("language");
  if (!id || !name || !language) return std::nullopt;
  Voice voice{*id, *name, std::nullopt, *language};
  auto gender = value.find("gender");
  // An absent gender is taken as unknown, just like null, but anything other than the two names
  // below refuses the whole voice.
  if (gender == value.end() || gender->is_null()) return voice;
  if (*gender == "Female") {
    voice.gender = Gender::Female;
  } else if (*gender == "Male") {
    voice.gender = Gender::Male;
  } else {
    return std::nullopt;
  }
  return voice;
}

Json SpeechFeatures::to_json() const {
  Json out = Json::object();
  out["is_speaking"] = is_speaking;
  out["pitch"] = pitch;
  out["rate"] = rate;
  out["stop"] = stop;
  out["utterance_callbacks"] = utterance_callbacks;
  out["voice"] = voice;
  out["get_voice"] = get_voice;
  out["volume"] = volume;
  return out;
}

SpeechResult<> Synthesiser::speak_parts(const std::vector<SpokenPart>& parts, bool interrupt) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Only the first part may interrupt, or each part would cut off the one before it. The pauses
    // in the parts are not used in this form. A failure ends the loop, and parts already handed
    // over are not taken back.
    if (auto spoken = speak(parts[i].text, interrupt && i == 0); !spoken) return spoken;
  }
  return {};
}

namespace tts {

bool is_excluded_voice(std::string_view id) { return excluded_identifiers().contains(std::string(id)); }

Result<std::vector<Voice>> voices(Synthesiser& synthesiser) {
  auto installed = synthesiser.voices();
  if (!installed) return std::unexpected(Error::generic("Failed to get voices"));
  // Built on every call, as the listing itself is not cached either.
  const auto excluded = excluded_identifiers();
  std::vector<Voice> offered;
  // The voices are moved out of the listing, which belongs to this call and is not read again.
  for (Voice& voice : *installed) {
    if (!excluded.contains(voice.id)) offered.push_back(std::move(voice));
  }
  return offered;
}

Result<> speak(Synthesiser& synthesiser, std::string_view text, const std::optional<std::string>& voice_id,
               double playback_rate, bool phrase_pauses, int repeat_count) {
  if (voice_id) {
    // Every installed voice counts here, the excluded ones included; a failed
    // listing or an unknown identifier keeps the voice selected before.
    if (auto installed = synthesiser.voices()) {
      auto match = std::ranges::find(*installed, *voice_id, &Voice::id);
      if (match != installed->end()) {
        // A chosen voice that is installed but cannot be selected ends the call before anything is
        // spoken, unlike a default candidate, which gives way to the next.
        if (auto selected = synthesiser.set_voice(*match); !selected) {
          return std::unexpected(Error::generic("TTS set_voice error: " + selected.error().debug));
        }
      }
    }
  } else if (auto installed = synthesiser.voices()) {
    // None chosen: the clearest English voice installed, or the next one when
    // it cannot be selected. A failed listing, or no such voice, keeps the
    // voice selected before (at first the service's own default).
    for (const Voice& candidate : default_voice_candidates(*installed)) {
      // The error of a refused candidate is dropped on purpose: even when none can be selected,
      // the text is still spoken.
      if (synthesiser.set_voice(candidate)) break;
    }
  }
  // Set on every call, so a speed left from an earlier call does not linger; when it cannot be
  // set, nothing is spoken.
  if (auto rated = synthesiser.set_playback_rate(playback_rate); !rated) {
    return std::unexpected(Error::generic("TTS set_rate error: " + rated.error().debug));
  }
  // Without phrase pauses a repeat count of 0 or less takes the plain path too, so the text is
  // still said once.
  const bool plain = !phrase_pauses && repeat_count <= 1;
  auto spoken = plain ? synthesiser.speak(text, true)
                      : synthesiser.speak_parts(spoken_parts(text, phrase_pauses, repeat_count), true);
  if (!spoken) {
    return std::unexpected(Error::generic("TTS speak error: " + spoken.error().debug));
  }
  return {};
}

}  // namespace tts

}  // namespace quillora
