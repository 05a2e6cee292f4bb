// The speech service's rate setting for a listening speed, per output module:
// each module turns the service's rate into its engine's own setting in its
// own way.
#pragma once

#include <string_view>

namespace quillora {

// The SSIP rate (-100..100, 0 the voice's normal rate) at which the module
// speaks about 1/speed times as long as at its normal rate; speed within
// 0.5..1.0 (clamped to it). A module without a table of its own ("" when no
// voice was selected, so the service's default module speaks) uses
// espeak-ng's, the service's default module.
int ssip_rate_for_speed(std::string_view module, double speed);

}  // namespace quillora
