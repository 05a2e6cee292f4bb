// The desktop's opener, xdg-open: URLs go to the program registered for
// their scheme, folders to the file manager.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "domain/opener.hpp"

namespace quillora {

// How long revealing a folder waits for the opener to report a failure.
inline constexpr std::chrono::milliseconds kRevealWait{5000};

// `program` is looked up on PATH unless it names a file.
std::shared_ptr<Opener> make_xdg_opener(std::string program = "xdg-open",
                                        std::chrono::milliseconds reveal_wait = kRevealWait);

}  // namespace quillora
