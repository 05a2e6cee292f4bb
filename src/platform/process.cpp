/*
 * Starts other programs and collects their exit status, so that they do not linger as zombies.
 * Both public functions start the child through spawn, which searches PATH. start_detached returns
 * once the child has started and leaves the waiting to a thread; run_capturing_errors stays until
 * the child ends, collecting its standard error through a pipe.
 */
#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "handle.hpp"

extern char** environ;

namespace quillora {

namespace {

void close_fd(int fd) { ::close(fd); }
using fd_handle = handle<int, close_fd, -1>;

void destroy_file_actions(posix_spawn_file_actions_t* actions) { posix_spawn_file_actions_destroy(actions); }
using file_actions_handle = handle<posix_spawn_file_actions_t*, destroy_file_actions>;

// The argument vector exec wants; an argument with a NUL byte cannot be passed on.
Result<std::vector<char*>> argument_vector(const std::string& program, const std::vector<std::string>& arguments,
                                           std::vector<std::string>& storage) {
  storage.clear();
  storage.push_back(program);
  // The storage is filled completely before any pointer is taken, because growing the vector would
  // move the strings. The caller must keep it alive and unchanged for as long as it uses argv.
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : storage) {
    if (argument.find('\0') != std::string::npos) {
      return std::unexpected(Error::io_custom("InvalidInput", "nul byte found in provided data"));
    }
    argv.push_back(argument.data());
  }
  // The null pointer marks the end of the arguments for exec.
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
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (rc != 0) return std::unexpected(Error::io_from_errno(rc));
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // Any failure but an interruption means there is no status to collect, and 0 stands in for it.
    if (errno != EINTR) return 0;
  }
  return status;
}

}  // namespace

// A child killed by a signal has no exit code and so does not count as succeeded.
bool Finished::succeeded() const { return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0; }

std::string Finished::describe_status() const {
  if (WIFEXITED(wait_status)) return "exit status: " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) return "signal: " + std::to_string(WTERMSIG(wait_status));
  return "wait status: " + std::to_string(wait_status);
}

Result<> start_detached(const std::string& program, const std::vector<std::string>& arguments) {
  auto pid = spawn(program, arguments, nullptr);
  if (!pid) return std::unexpected(pid.error());
  try {
    std::thread([child = *pid] { wait_for(child); }).detach();
  } catch (const std::system_error&) {
    // Without a waiter the child stays a zombie until the process ends; it did start.
  }
  return {};
}

Result<Finished> run_capturing_errors(const std::string& program, const std::vector<std::string>& arguments) {
  int ends[2];
  // Close-on-exec keeps both ends out of the child, and out of programs that other threads start
  // meanwhile. Were a stray copy of the writing end left open, the pipe would not end with the
  // child.
  if (pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(Error::io_from_errno(errno));
  fd_handle read_end(ends[0]);
  fd_handle write_end(ends[1]);

  posix_spawn_file_actions_t actions_storage;
  if (int rc = posix_spawn_file_actions_init(&actions_storage); rc != 0) {
    return std::unexpected(Error::io_from_errno(rc));
  }
  file_actions_handle actions(&actions_storage);
  posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
  // The copy made as descriptor 2 does not inherit close-on-exec, so it is the one end the child
  // keeps.
  posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), 2);

  auto pid = spawn(program, arguments, actions.get());
  write_end.reset();  // the child holds the only writing end now
  if (!pid) return std::unexpected(pid.error());

  // The tool may hand the work to a program that lives on and keeps the
  // inherited standard error open, so the end of the tool, not the end of the
  // pipe, ends the wait.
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
        // False also when the pipe is merely empty for now: the non-blocking read then fails with
        // EAGAIN.
        return got == 0;  // true at the end of the pipe
      }
    }
  };
  bool pipe_ended = false;
  for (;;) {
    int status = 0;
    // The exit is checked before the pipe is read, so whatever the tool wrote before ending is
    // already there for the last drain.
    pid_t done = waitpid(*pid, &status, WNOHANG);
    if (done == *pid || (done < 0 && errno != EINTR)) {
      drain();
      finished.wait_status = done == *pid ? status : 0;
      break;
    }
    // With the pipe at its end there is no more output to collect, so a blocking wait will do.
    // Polling on would return at once each time and spin.
    if (pipe_ended) {
      finished.wait_status = wait_for(*pid);
      break;
    }
    pollfd watched{read_end.get(), POLLIN, 0};
    // The 50 ms limit matters when the tool has ended but another program holds the pipe open in
    // silence: poll sees no event then, and the timeout brings the loop back to waitpid.
    poll(&watched, 1, 50);
    pipe_ended = drain();
  }
  return finished;
}

}  // namespace quillora
