/*
 * Checks a listening speed, given directly or read from a JSON request, and returns either the
 * speed or a message naming the key.
 */
#include "model/playback_rate.hpp"

#include "wire_keys.hpp"

namespace quillora {

std::expected<double, std::string> playback_rate_in_range(double rate, std::string_view key) {
  // Both bounds are allowed: 0.5 passes, 0.49 does not. NaN fails the comparisons and is refused
  // too.
  if (rate >= kSlowestPlaybackRate && rate <= kNormalPlaybackRate) return rate;
  return std::unexpected("invalid `" + std::string(key) + "`: expected a speed from 0.5 to 1.0, got " +
                         Json(rate).dump());
}

std::expected<double, std::string> optional_playback_rate(const Json& request) {
  const std::string key = key_as_sent(request, "playbackRate");
  // A request that is not an object counts as one without the field and gets 1.0.
  auto field = request.is_object() ? request.find(key) : request.end();
  if (field == request.end() || field->is_null()) return kNormalPlaybackRate;
  auto rate = decode_number(*field);
  if (!rate) return std::unexpected("invalid `" + key + "`: " + rate.error());
  return playback_rate_in_range(*rate, key);
}

}  // namespace quillora
