// Starting other programs directly (posix_spawn, no shell): the program is
// looked up on PATH and every argument reaches it exactly as given.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace quillora {

// Starts the program with standard input, output and error inherited and
// returns at once; a detached waiter reaps it when it ends. The error is why
// it could not be started (an Io error).
Result<> start_detached(const std::string& program, const std::vector<std::string>& arguments);

struct Finished {
  int wait_status = 0;       // as waitpid reports it
  std::string error_output;  // everything the program wrote to standard error

  bool succeeded() const;
  // "exit status: 4" or "signal: 9"
  std::string describe_status() const;
};

// Runs the program with standard input and output on /dev/null, captures its
// standard error and waits up to `limit` for it to end. Nothing when it is
// still running then: it is left to run and reaped in the background.
Result<std::optional<Finished>> run_capturing_errors(const std::string& program,
                                                     const std::vector<std::string>& arguments,
                                                     std::chrono::milliseconds limit);

}  // namespace quillora
