// Running the built program and the independent tools the tests compare
// against, and reading what they wrote.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace veyrant::testing {

struct ShellResult {
  int status;
  std::string out;
};
using Result = ShellResult;

// Runs a command with /bin/sh and collects its standard output.
inline ShellResult Shell(const std::string& command) {
  ShellResult r{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  char chunk[4096];
  for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) r.out.append(chunk, n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The first line a command prints.
inline std::string Output(const std::string& command) { return FirstLine(Shell(command).out); }

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A new empty folder of this test process's own.
inline std::filesystem::path TempFolder(const std::string& name) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("veyrant-" + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Waits until `condition` holds, asking again every few milliseconds;
// false when it still does not at the deadline, which leaves room for a
// machine busy with a parallel build.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The processes whose parent is `parent`, zombies among them.
inline std::set<pid_t> ChildrenOf(pid_t parent) {
  std::set<pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadFile(entry.path() / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
      children.insert(std::stoi(name));
  }
  return children;
}

// The lines of one section, without the header and the empty line after it.
inline std::string Section(const std::string& report, const std::string& header) {
  const auto start = report.find(header + "\r\n");
  if (start == std::string::npos) return {};
  const auto body = start + header.size() + 2;
  return report.substr(body, report.find("\r\n\r\n", body) + 2 - body);
}

}  // namespace veyrant::testing
