// The speech service's rate setting for a listening speed.
#pragma once

namespace quillora {

// The SSIP rate (-100..100, 0 the voice's normal rate) at which the spoken
// duration is about 1/speed times the normal one; speed within 0.5..1.0
// (clamped to it).
int ssip_rate_for_speed(double speed);

}  // namespace quillora
