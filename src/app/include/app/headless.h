// The command line: FILE for the window, --report [FILE] with --format and --redact, --compare
// OLD NEW with --all, --summary FILE... and --history FILE... with --all and --format,
// --help, --version.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace veyrant {

class Platform;

enum ExitCode {
  kExitOk = 0,
  kExitFileFailed = 1,  // --report: the file could not be written
  kExitDiffers = 1,     // --compare, --summary: the reports differ
  kExitUsage = 2,
  kExitUnreadable = 2,  // --compare, --summary: a report could not be read
};

struct CommandLine {
  enum class Mode { Window, Report, Compare, Summary, Help, Version, Usage } mode = Mode::Window;
  enum class Format { Text, Json, Html } format = Format::Text;
  std::string reportFile;  // empty: standard output
  std::string openFile;    // veyrant FILE: the window with FILE in it
  bool redact = false;
  std::string compareOld;
  std::string compareNew;
  bool compareAll = false;  // --all, of --compare and --summary
  std::vector<std::string> summaryFiles;
  bool history = false;  // --history: summaryFiles are one machine's reports over time
  std::string usageError;
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Runs every mode but the window; returns the exit code.
int RunHeadless(const CommandLine& command, Platform& os, std::ostream& out, std::ostream& err);

}  // namespace veyrant
