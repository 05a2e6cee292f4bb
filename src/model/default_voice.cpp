#include "model/default_voice.hpp"

#include <algorithm>
#include <array>

namespace quillora::tts {

namespace {

// The English voices of the speech service's modules, clearest first. Measured
// with benchmarks/voice_clarity_bench.py: 40 sentences (436 words) rendered by
// each voice and recognised by pocketsphinx's US English model; word error
// rate, and synthesis time over audio length:
//   voice                              WER    real-time factor
//   festival/cmu_us_slt_arctic_hts     8.0 %  0.29  (needs festival's server)
//   flite/kal16                        9.9 %  0.01
//   espeak-ng/English (America)       84 %    0.01  (formant speech, which the
//                                                    recogniser finds hardest)
// festival's voice is listed only while its server answers the module.
constexpr std::array<std::string_view, 3> kDefaultVoiceOrder = {
    "festival/cmu_us_slt_arctic_hts",
    "flite/kal16",
    "espeak-ng/English (America)",
};

}  // namespace

std::span<const std::string_view> default_voice_order() { return kDefaultVoiceOrder; }

std::vector<Voice> default_voice_candidates(const std::vector<Voice>& installed) {
  std::vector<Voice> candidates;
  for (std::string_view id : kDefaultVoiceOrder) {
    auto match = std::ranges::find(installed, id, &Voice::id);
    if (match != installed.end()) candidates.push_back(*match);
  }
  return candidates;
}

std::optional<Voice> default_voice(const std::vector<Voice>& installed) {
  auto candidates = default_voice_candidates(installed);
  if (candidates.empty()) return std::nullopt;
  return std::move(candidates.front());
}

}  // namespace quillora::tts
