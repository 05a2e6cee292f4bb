// The listening speed: how fast a sentence is played, 1.0 being as recorded.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "json.hpp"

namespace quillora {

inline constexpr double kSlowestPlaybackRate = 0.5;
inline constexpr double kNormalPlaybackRate = 1.0;

// The rate when it lies within 0.5..1.0; otherwise a message naming `key`.
std::expected<double, std::string> playback_rate_in_range(double rate, std::string_view key);

// The optional `playbackRate` of a request (also read as `playback_rate`, the
// spelling the interface's client sends): 1.0 when absent or null, refused
// when not a number or outside 0.5..1.0.
std::expected<double, std::string> optional_playback_rate(const Json& request);

}  // namespace quillora
