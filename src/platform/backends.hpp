// The host's real audio output and speech synthesiser.
#pragma once

#include "startup.hpp"

namespace quillora {

// The default output device and the desktop speech service.
Backends system_backends();

}  // namespace quillora
