// The listening speed: how fast a sentence is played, 1.0 being as recorded.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace quillora {

inline constexpr double kSlowestPlaybackRate = 0.5;
inline constexpr double kNormalPlaybackRate = 1.0;
// The key the speed is read and written under, in requests and in the
// preferences file.
inline constexpr std::string_view kPlaybackRateKey = "playback_rate";

// The rate when it lies within 0.5..1.0; otherwise a message naming the key.
std::expected<double, std::string> playback_rate_in_range(double rate);

// The optional speed of a request, read with the request's reader after its
// other fields: 1.0 when absent or null. Refused with the reader's first
// error, or when outside 0.5..1.0.
std::expected<double, std::string> optional_playback_rate(RecordReader& reader);

// How many times a playback plays the sentence: 1 (as always), 2 or 3.
inline constexpr int kMostRepeats = 3;
inline constexpr std::string_view kRepeatCountKey = "repeat_count";

// The count when it is 1, 2 or 3; otherwise a message naming the key.
std::expected<int, std::string> repeat_count_in_range(int count);

// The optional repeat count of a request, read like the speed: 1 when
// absent or null.
std::expected<int, std::string> optional_repeat_count(RecordReader& reader);

}  // namespace quillora
