#include "services/speech/speech_rate.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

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
constexpr std::array<RatePoint, 6> kEspeakNg = {{
    {0.5, -93},
    {0.6, -74},
    {0.7, -55},
    {0.8, -36},
    {0.9, -18},
    {1.0, 0},
}};

// flite's module stretches every duration by 1 - rate / 50 below rate 0, so
// rate -50 (1 / speed - 1) gives 1/speed. Measured with
// benchmarks/voice_clarity_bench.py --rates (flite -voice kal16 with that
// duration_stretch, the first three sentences of the benchmark):
//   speed  SSIP rate  stretch  seconds  ratio to 1.0 (target 1/speed)
//   1.0       0       1.000     9.46    1.000 (1.000)
//   0.9      -6       1.120    10.61    1.122 (1.111)
//   0.8     -12       1.240    11.74    1.241 (1.250)
//   0.7     -21       1.420    13.45    1.422 (1.429)
//   0.6     -33       1.660    15.72    1.662 (1.667)
//   0.5     -50       2.000    18.95    2.004 (2.000)
constexpr std::array<RatePoint, 6> kFlite = {{
    {0.5, -50},
    {0.6, -33},
    {0.7, -21},
    {0.8, -12},
    {0.9, -6},
    {1.0, 0},
}};

// festival's module sets the speaking rate 2^(rate / 100), a Duration_Stretch
// of 2^(-rate / 100), so rate 100 * log2(speed) gives 1/speed. HTS voices
// (cmu_us_slt_arctic_hts) follow it only with the README's server file,
// which hands the stretch on to their engine. Measured with
// benchmarks/voice_clarity_bench.py --rates (text2wave with that file and
// that Duration_Stretch, the first three sentences of the benchmark):
//   speed  SSIP rate  stretch  seconds  ratio to 1.0 (target 1/speed)
//   1.0       0       1.000    11.34    1.000 (1.000)
//   0.9     -15       1.110    12.67    1.118 (1.111)
//   0.8     -32       1.248    14.26    1.258 (1.250)
//   0.7     -51       1.424    16.26    1.434 (1.429)
//   0.6     -74       1.670    19.08    1.683 (1.667)
//   0.5    -100       2.000    22.85    2.015 (2.000)
constexpr std::array<RatePoint, 6> kFestival = {{
    {0.5, -100},
    {0.6, -74},
    {0.7, -51},
    {0.8, -32},
    {0.9, -15},
    {1.0, 0},
}};

struct ModuleRates {
  std::string_view module;
  std::span<const RatePoint> points;
};

constexpr std::array<ModuleRates, 3> kModules = {{
    {"espeak-ng", kEspeakNg},
    {"flite", kFlite},
    {"festival", kFestival},
}};

std::span<const RatePoint> rates_of(std::string_view module) {
  auto found = std::ranges::find(kModules, module, &ModuleRates::module);
  return found != kModules.end() ? found->points : std::span<const RatePoint>(kEspeakNg);
}

}  // namespace

int ssip_rate_for_speed(std::string_view module, double speed) {
  auto points = rates_of(module);
  speed = std::clamp(speed, points.front().speed, points.back().speed);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const RatePoint& low = points[i - 1];
    const RatePoint& high = points[i];
    if (speed > high.speed) continue;
    // Between two measured speeds the rate is interpolated.
    double share = (speed - low.speed) / (high.speed - low.speed);
    return static_cast<int>(std::lround(low.ssip_rate + share * (high.ssip_rate - low.ssip_rate)));
  }
  return points.back().ssip_rate;
}

}  // namespace quillora
