#include "domain/settings/playback_rate.hpp"

namespace quillora {

std::expected<double, std::string> playback_rate_in_range(double rate) {
  if (rate >= kSlowestPlaybackRate && rate <= kNormalPlaybackRate) return rate;
  return std::unexpected("invalid `" + std::string(kPlaybackRateKey) + "`: expected a speed from 0.5 to 1.0, got " +
                         Json(rate).dump());
}

std::expected<double, std::string> optional_playback_rate(RecordReader& reader) {
  auto rate = reader.optional<double>(kPlaybackRateKey);
  if (reader.error()) return std::unexpected(*reader.error());
  if (!rate) return kNormalPlaybackRate;
  return playback_rate_in_range(*rate);
}

}  // namespace quillora
