#include "base/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include "base/handle.hpp"
#include "base/unique_fd.hpp"

extern char** environ;

namespace quillora {

namespace {

void destroy_file_actions(posix_spawn_file_actions_t* actions) { posix_spawn_file_actions_destroy(actions); }
using file_actions_handle = handle<posix_spawn_file_actions_t*, destroy_file_actions>;

// The argument vector exec wants; an argument with a NUL byte cannot be passed on.
Result<std::vector<char*>> argument_vector(const std::string& program, const std::vector<std::string>& arguments,
                                           std::vector<std::string>& storage) {
  storage.clear();
  storage.push_back(program);
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : storage) {
    if (argument.find('\0') != std::string::npos) {
      return std::unexpected(Error::io_custom("InvalidInput", "nul byte found in provided data"));
    }
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  return argv;
}

Result<pid_t> spawn(const std::string& program, const std::vector<std::string>& arguments,
                    const posix_spawn_file_actions_t* actions) {
  std::vector<std::string> storage;
  auto argv = argument_vector(program, arguments, storage);
  if (!argv) return std::unexpected(argv.error());
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), actions, nullptr, argv->data(), environ);
  if (rc != 0) return std::unexpected(Error::io_from_errno(rc));
  return pid;
}

// The child's wait status once it has ended. A failed wait (the child was
// reaped elsewhere, or SIGCHLD is ignored) tells nothing about how it ended,
// so it is an error, never a success.
Result<int> wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(Error::io_from_errno(errno));
  }
  return status;
}

// A detached thread waits for the child so that it does not stay a zombie.
void reap_in_background(pid_t pid) {
  try {
    std::thread([pid] { (void)wait_for(pid); }).detach();
  } catch (const std::system_error&) {
    // Without a waiter the child stays a zombie until the process ends; it did start.
  }
}

Result<> checked(int rc) {
  if (rc != 0) return std::unexpected(Error::io_from_errno(rc));
  return {};
}

// Standard input and output on /dev/null, standard error into the pipe.
Result<> redirect_for_capture(posix_spawn_file_actions_t* actions, int error_pipe) {
  if (auto r = checked(posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0)); !r) return r;
  if (auto r = checked(posix_spawn_file_actions_addopen(actions, 1, "/dev/null", O_WRONLY, 0)); !r) return r;
  return checked(posix_spawn_file_actions_adddup2(actions, error_pipe, 2));
}

}  // namespace

bool Finished::succeeded() const { return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0; }

std::string Finished::describe_status() const {
  if (WIFEXITED(wait_status)) return "exit status: " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) return "signal: " + std::to_string(WTERMSIG(wait_status));
  return "wait status: " + std::to_string(wait_status);
}

Result<> start_detached(const std::string& program, const std::vector<std::string>& arguments) {
  auto pid = spawn(program, arguments, nullptr);
  if (!pid) return std::unexpected(pid.error());
  reap_in_background(*pid);
  return {};
}

Result<std::optional<Finished>> run_capturing_errors(const std::string& program,
                                                     const std::vector<std::string>& arguments,
                                                     std::chrono::milliseconds limit) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(Error::io_from_errno(errno));
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);

  posix_spawn_file_actions_t actions_storage;
  if (auto init = checked(posix_spawn_file_actions_init(&actions_storage)); !init) {
    return std::unexpected(init.error());
  }
  file_actions_handle actions(&actions_storage);
  if (auto redirected = redirect_for_capture(actions.get(), write_end.get()); !redirected) {
    return std::unexpected(redirected.error());
  }

  auto pid = spawn(program, arguments, actions.get());
  write_end.reset();  // the child holds the only writing end now
  if (!pid) return std::unexpected(pid.error());

  // The tool may hand the work to a program that lives on and keeps the
  // inherited standard error open, so the end of the tool, not the end of the
  // pipe, ends the wait; and a tool that stays in the foreground (xdg-open's
  // generic mode can) is waited for no longer than the limit.
  fcntl(read_end.get(), F_SETFL, O_NONBLOCK);
  Finished finished;
  auto drain = [&] {
    char buffer[4096];
    for (;;) {
      ssize_t got = ::read(read_end.get(), buffer, sizeof buffer);
      if (got > 0) {
        finished.error_output.append(buffer, static_cast<std::size_t>(got));
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else {
        return got == 0;  // true at the end of the pipe
      }
    }
  };
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool pipe_ended = false;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(*pid, &status, WNOHANG);
    if (done == *pid) {
      drain();
      finished.wait_status = status;
      return finished;
    }
    if (done < 0 && errno != EINTR) return std::unexpected(Error::io_from_errno(errno));
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      reap_in_background(*pid);
      return std::nullopt;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    if (pipe_ended) {
      // Nothing more to read: poll the child only.
      ::usleep(static_cast<useconds_t>(std::min<long long>(left, 50)) * 1000);
      continue;
    }
    pollfd watched{read_end.get(), POLLIN, 0};
    poll(&watched, 1, static_cast<int>(std::min<long long>(left, 50)));
    pipe_ended = drain();
  }
}

}  // namespace quillora
