/*
 * Hands SIGINT and SIGTERM to a detached waiting thread, which restores the default action and
 * raises the signal again, so the parent process sees a death by signal.
 */
#include "hosts/devhost/signals.hpp"

#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <thread>

namespace quillora::devhost {

void end_on_termination_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    int signal_number = 0;
    while (sigwait(&set, &signal_number) != 0) {
    }
    // Nothing is flushed or stopped, as when the application's window closes.
    std::signal(signal_number, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    std::raise(signal_number);
    // Reached only if raise returns; SIGINT, number 2, then gives 130, as shells report it.
    std::_Exit(128 + signal_number);
  }).detach();
}

}  // namespace quillora::devhost
