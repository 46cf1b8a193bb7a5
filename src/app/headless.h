// The command line: --report [FILE], --help, --version.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace veyrant {

class Platform;

enum ExitCode { kExitOk = 0, kExitFileFailed = 1, kExitUsage = 2 };

struct CommandLine {
  enum class Mode { Window, Report, Help, Version, Usage } mode = Mode::Window;
  std::string reportFile;  // empty: standard output
  std::string usageError;
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Runs every mode but the window; returns the exit code.
int RunHeadless(const CommandLine& command, Platform& os, std::ostream& out, std::ostream& err);

}  // namespace veyrant
