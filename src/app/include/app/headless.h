// The command line (the table in app/options.h): FILE for the window, and
// the modes that run without it: --report, --compare, --summary, --history,
// --help, --version.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace veyrant {

// A FILE of "-": standard output for --report, standard input for --compare
// and --summary.
inline constexpr std::string_view kStandardStream = "-";

class Platform;

enum ExitCode {
  kExitOk = 0,
  kExitFileFailed = 1,  // --report: the file could not be written
  kExitDiffers = 1,     // --compare, --summary: the reports differ
  kExitUsage = 2,
  kExitUnreadable = 2,  // --compare, --summary: a report could not be read
};

struct CommandLine {
  enum class Mode {
    Window,
    Report,
    Compare,
    Summary,
    History,
    Help,
    Version,
    Usage
  } mode = Mode::Window;
  enum class Format { Text, Json, Html } format = Format::Text;
  std::string reportFile;  // empty: standard output
  std::string openFile;    // veyrant FILE: the window with FILE in it
  bool redact = false;
  bool details = false;    // --details: the report with the details' sections
  std::string compareOld;  // "-": standard input
  std::string compareNew;
  bool compareAll = false;  // --all, of --compare and --summary
  std::vector<std::string> summaryFiles;
  std::vector<std::string> sections;  // --section: the table's names in report order; empty: all
  bool history = false;               // --history: summaryFiles are one machine's reports over time
  std::string usageError;
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Where the headless modes write, and how each stream takes text.
struct Streams {
  std::ostream& out;
  std::ostream& err;
  // A console that shows the program's own text (Windows' console, written
  // wide): it gets UTF-8, not the bytes a file would.
  bool outIsConsole = false;
  bool errIsConsole = false;
  // Windows' ways: help, version and --compare end their lines in CR LF,
  // and errors are written as Save writes text.
  bool windows = false;
};

// Runs every mode but the window; returns the exit code.
int RunHeadless(const CommandLine& command, Platform& os, const Streams& streams);
int RunHeadless(const CommandLine& command, Platform& os, std::ostream& out, std::ostream& err);

}  // namespace veyrant
