#include "app/headless.h"

#include <ostream>

#include "platform/platform.h"
#include "report/application.h"
#include "report/report.h"
#include "ui/report_file.h"

namespace veyrant {

namespace {

constexpr const char* kHelp =
    "Usage: veyrant [--report [FILE]]\n"
    "Gathers facts about this machine into one plain-text report.\n"
    "\n"
    "  (no option)      open the window with the report\n"
    "  --report         write the report to standard output\n"
    "  --report FILE    write the report to FILE, as Save writes it\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 the file could not be written, 2 usage error.\n";

std::string VersionText() {
  return std::string(kApplication.title) + " " + std::to_string(kApplication.major) + "." +
         std::to_string(kApplication.minor) + "." + std::to_string(kApplication.revision);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine command;
  auto usage = [&](std::string message) {
    command.mode = CommandLine::Mode::Usage;
    command.usageError = std::move(message);
    return command;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (command.mode != CommandLine::Mode::Window) return usage("unexpected argument: " + arg);
    if (arg == "--help" || arg == "-h") {
      command.mode = CommandLine::Mode::Help;
    } else if (arg == "--version") {
      command.mode = CommandLine::Mode::Version;
    } else if (arg == "--report") {
      command.mode = CommandLine::Mode::Report;
      if (i + 1 < args.size() && !args[i + 1].starts_with("--")) command.reportFile = args[++i];
    } else {
      return usage("unknown option: " + arg);
    }
  }
  return command;
}

int RunHeadless(const CommandLine& command, Platform& os, std::ostream& out, std::ostream& err) {
  switch (command.mode) {
    case CommandLine::Mode::Help:
      out << kHelp;
      return kExitOk;
    case CommandLine::Mode::Version:
      out << VersionText() << '\n';
      return kExitOk;
    case CommandLine::Mode::Usage:
      err << "veyrant: " << command.usageError << "\nTry 'veyrant --help'.\n";
      return kExitUsage;
    case CommandLine::Mode::Window:
    case CommandLine::Mode::Report:
      break;
  }
  ReportState state;
  const std::string bytes = ReportFileBytes(os, BuildReport(os, state));
  if (command.reportFile.empty()) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      err << "veyrant: cannot write the report to standard output\n";
      return kExitFileFailed;
    }
    return kExitOk;
  }
  try {
    os.WriteWholeFile(command.reportFile, bytes);
  } catch (const RuntimeError& e) {
    err << "veyrant: " << e.what() << '\n';
    return kExitFileFailed;
  }
  return kExitOk;
}

}  // namespace veyrant
