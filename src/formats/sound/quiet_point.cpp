/*
 * Slides a window one sample at a time over a range and returns the middle of the one with the
 * least energy.
 */
#include "formats/sound/quiet_point.hpp"

#include <algorithm>

namespace quillora {

std::size_t quietest_point(std::span<const float> samples, std::size_t from, std::size_t to, std::size_t window,
                           QuietTie tie) {
  // `to` is limited first and `from` then to it, so the unsigned difference below cannot wrap.
  to = std::min(to, samples.size());
  from = std::min(from, to);
  if (window == 0 || to - from < window) return from + (to - from) / 2;
  double energy = 0;
  for (std::size_t i = from; i < from + window; ++i) energy += double(samples[i]) * samples[i];
  double least = energy;
  std::size_t best = from;
  for (std::size_t start = from + 1; start + window <= to; ++start) {
    const double leaving = samples[start - 1], entering = samples[start + window - 1];
    // Adjusting the sum by one sample leaving and one entering keeps the work independent of the
    // window length.
    energy += entering * entering - leaving * leaving;
    // Windows within rounding of each other count as equally quiet.
    const bool quieter = tie == QuietTie::Earliest ? energy < least - 1e-9 : energy <= least + 1e-9;
    if (quieter) {
      least = energy;
      best = start;
    }
  }
  return best + window / 2;
}

}  // namespace quillora
