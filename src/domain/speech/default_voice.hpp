// The voice that speaks when the learner has chosen none: the clearest
// English voice installed, from a fixed order of the voices we measured.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "domain/speech/synthesiser.hpp"

namespace quillora::tts {

// The voice identifiers of the default order, clearest first.
std::span<const std::string_view> default_voice_order();

// The installed voices of the default order, in that order: the first is the
// default voice; the later ones stand in when it cannot be selected.
std::vector<Voice> default_voice_candidates(const std::vector<Voice>& installed);

// The first of default_voice_candidates; nothing when none of them is
// installed (the speech service's own default voice speaks then).
std::optional<Voice> default_voice(const std::vector<Voice>& installed);

}  // namespace quillora::tts
