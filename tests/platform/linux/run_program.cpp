/*
 * Runs a program in a forked child and gathers its output and error through two pipes until both
 * reach their end or the deadline passes. Check turns a -1 into an exception carrying errno; in
 * the child that exception is caught, printed to the error pipe and followed by _exit.
 * ProgramAnyUserMayRun makes its copy on the first call, and an exit handler removes it.
 */
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace veyrant::testing {

void Check(int result, const char* what) {
  if (result == -1) throw std::system_error(errno, std::generic_category(), what);
}

const std::string& ProgramAnyUserMayRun() {
  namespace fs = std::filesystem;
  static const fs::path dir =
      fs::temp_directory_path() / ("veyrant-bin-" + std::to_string(getpid()));
  static const std::string exe = [] {
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms(0755));
    const fs::path copy = dir / "veyrant";
    fs::copy_file(VEYRANT_EXE, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms(0755));
    // Registered once dir is built, so at exit the handler runs before dir is destroyed.
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    });
    return copy.string();
  }();
  return exe;
}

Outcome RunProgram(const std::vector<std::string>& argv, const std::function<void()>& prepare,
                   std::chrono::seconds deadline) {
  int out[2];
  int err[2];
  Check(pipe2(out, O_CLOEXEC), "pipe2");
  Check(pipe2(err, O_CLOEXEC), "pipe2");
  const pid_t pid = fork();
  Check(pid, "fork");
  if (pid == 0) {
    // The duplicates do not inherit O_CLOEXEC, so they survive execv while the pipes' original
    // descriptors close.
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    try {
      if (prepare) prepare();
      std::vector<char*> args;
      args.reserve(argv.size() + 1);
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      Check(-1, "execv");
    } catch (const std::exception& e) {
      const std::string reason = std::string(e.what()) + "\n";
      static_cast<void>(write(STDERR_FILENO, reason.data(), reason.size()));
    }
    // _exit skips the exit handlers inherited from the parent, one of which would delete the
    // copied program.
    _exit(127);
  }
  // While the parent held a write end open, read could never report the end of that pipe.
  close(out[1]);
  close(err[1]);

  Outcome outcome;
  const auto end = std::chrono::steady_clock::now() + deadline;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&outcome.out, &outcome.err};
  for (int open = 2; open > 0;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // On a timeout or an interrupted poll, the loop works out the time left again.
    if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A closed slot holds -1, which poll passes over. Testing for any event also catches a
      // hang-up that arrives without POLLIN.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[65536];
      const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  outcome.finished = fds[0].fd < 0 && fds[1].fd < 0;
  if (!outcome.finished) kill(pid, SIGKILL);
  for (const pollfd& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  int status = 0;
  while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
  }
  // A child killed by SIGKILL, signal 9, gives 137.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

}  // namespace veyrant::testing
