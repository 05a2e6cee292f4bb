#include "domain/speech/default_voice.hpp"

#include <algorithm>
#include <array>

namespace quillora::tts {

namespace {

// The English voices of the speech service's modules, clearest first.
// Measured with benchmarks/voice_clarity_bench.py: the same 40 sentences
// (441 words) rendered by each voice and recognised by pocketsphinx's US
// English model; word error rate, sentences heard without an error, and
// synthesis time over audio length (on a 2-core machine under heavy load):
//   voice                             WER     exact  real-time factor
//   festival/cmu_us_slt_arctic_hts     6.8 %  23/40  1.3 (needs festival's server)
//   flite/kal16                        7.3 %  24/40  0.001
//   espeak-ng/English (America)       71.9 %   0/40  0.04
// festival's and flite's voices are a statistical tie on this yardstick; the
// recogniser's trouble with espeak-ng's formant speech exaggerates that gap,
// but not its direction. festival's voice is listed only while its server
// answers the module, and needs the server file to follow the speeds.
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
