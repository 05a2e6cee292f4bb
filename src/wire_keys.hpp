// Record keys as callers send them over the bridge.
#pragma once

#include <string>
#include <string_view>

#include "json.hpp"

namespace quillora {

// The key a record field is sent under: its camelCase name when the record
// holds it, else the snake_case form ("playbackRate" -> "playback_rate") that
// the interface's client turns every record key into.
std::string key_as_sent(const Json& record, std::string_view camel_name);

}  // namespace quillora
