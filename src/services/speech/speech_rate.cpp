#include "services/speech/speech_rate.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace quillora {

namespace {

struct RatePoint {
  double speed;
  int ssip_rate;
};

// Measured with espeak-ng, the service's default module, which maps rate -100
// to 80 words a minute, 0 to 170 and 100 to 449 (straight lines between).
// Three English sentences written to WAV files with `espeak-ng -s <wpm> -w`:
//   speed  SSIP rate  wpm  seconds  ratio to 1.0 (target 1/speed)
//   1.0       0       170  15.62    1.000 (1.000)
//   0.9     -18       154  17.39    1.113 (1.111)
//   0.8     -36       138  19.47    1.247 (1.250)
//   0.7     -55       121  22.19    1.421 (1.429)
//   0.6     -74       104  25.95    1.661 (1.667)
//   0.5     -93        87  31.20    1.997 (2.000)
// espeak-ng's durations grow a little faster than 1/wpm, so each rate gives a
// few words a minute more than the straight 170 * speed.
constexpr std::array<RatePoint, 6> kMeasured = {{
    {0.5, -93},
    {0.6, -74},
    {0.7, -55},
    {0.8, -36},
    {0.9, -18},
    {1.0, 0},
}};

}  // namespace

int ssip_rate_for_speed(double speed) {
  speed = std::clamp(speed, kMeasured.front().speed, kMeasured.back().speed);
  for (std::size_t i = 1; i < kMeasured.size(); ++i) {
    const RatePoint& low = kMeasured[i - 1];
    const RatePoint& high = kMeasured[i];
    if (speed > high.speed) continue;
    // Between two measured speeds the rate is interpolated.
    double share = (speed - low.speed) / (high.speed - low.speed);
    return static_cast<int>(std::lround(low.ssip_rate + share * (high.ssip_rate - low.ssip_rate)));
  }
  return kMeasured.back().ssip_rate;
}

}  // namespace quillora
