/*
 * Checks the listening speed and the repeat count: each range check hands back the value or a
 * message with the key and the refused value, and the request readers pass a field that is present
 * through the same check.
 */
#include "domain/settings/playback_rate.hpp"

namespace quillora {

std::expected<double, std::string> playback_rate_in_range(double rate) {
  // Both bounds are included; NaN fails both comparisons and is refused as well.
  if (rate >= kSlowestPlaybackRate && rate <= kNormalPlaybackRate) return rate;
  return std::unexpected("invalid `" + std::string(kPlaybackRateKey) + "`: expected a speed from 0.5 to 1.0, got " +
                         Json(rate).dump());
}

std::expected<double, std::string> optional_playback_rate(RecordReader& reader) {
  auto rate = reader.optional<double>(kPlaybackRateKey);
  // Tested before the empty case, so that a field the reader refused is not taken for an absent
  // one and given the default.
  if (reader.error()) return std::unexpected(*reader.error());
  if (!rate) return kNormalPlaybackRate;
  return playback_rate_in_range(*rate);
}

std::expected<int, std::string> repeat_count_in_range(int count) {
  if (count >= 1 && count <= kMostRepeats) return count;
  return std::unexpected("invalid `" + std::string(kRepeatCountKey) + "`: expected 1, 2 or 3, got " +
                         std::to_string(count));
}

std::expected<int, std::string> optional_repeat_count(RecordReader& reader) {
  auto count = reader.optional<int>(kRepeatCountKey);
  if (reader.error()) return std::unexpected(*reader.error());
  if (!count) return 1;
  return repeat_count_in_range(*count);
}

}  // namespace quillora
