#include "app/headless.h"

#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <utility>

#include "platform/platform.h"
#include "reading/compare.h"
#include "reading/fleet_page.h"
#include "reading/history.h"
#include "reading/json.h"
#include "reading/redact.h"
#include "reading/report_document.h"
#include "reading/report_file.h"
#include "reading/saved_report.h"
#include "reading/summary.h"
#include "rules/application.h"
#include "rules/encoding.h"
#include "run/report.h"

namespace veyrant {

namespace {

constexpr const char* kHelp =
    "Usage: veyrant [FILE]\n"
    "       veyrant --report [FILE] [--format text|json] [--redact]\n"
    "       veyrant --compare OLD NEW [--all]\n"
    "       veyrant --summary FILE... [--all] [--format text|json|html]\n"
    "       veyrant --history FILE... [--all] [--format text|json|html]\n"
    "Gathers facts about this machine into one plain-text report.\n"
    "\n"
    "  (no option)         open the window with the report\n"
    "  FILE                open the window with FILE in it, as File > Open... does\n"
    "  --report [FILE]     write the report to standard output, or to FILE as Save writes it\n"
    "  --format text|json  with --report, --summary and --history: plain text (the default)\n"
    "                      or JSON\n"
    "  --format html       with --summary and --history: one HTML page to look at\n"
    "  --redact            with --report: names, addresses and serials become placeholders\n"
    "  --compare OLD NEW   list what differs between two saved reports\n"
    "  --summary FILE...   list the lines whose values differ between many saved reports,\n"
    "                      with their counts and the machines of the rarer values, and\n"
    "                      the history of each machine that more than one report names\n"
    "  --history FILE...   the reports as one machine's: what changed and when, in the\n"
    "                      order of their Date and Time\n"
    "  --all               with --compare, --summary and --history: also values that change\n"
    "                      by themselves\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Exit status: 0 success, or no difference; 1 the report or this text could not be\n"
    "written (or made, for want of memory), or the reports differ; 2 usage error, a report\n"
    "that cannot be read (not a regular file, larger than 128 MiB, or not enough memory)\n"
    "or is not a report, or a list of differences that could not be written.\n";

std::string VersionText() { return std::string(kApplication.title) + " " + VersionNumber(); }

bool IsOption(const std::string& arg) { return arg.size() > 1 && arg.front() == '-'; }

// Standard output that is closed or full fails the command, with a word on
// standard error: a script must not take the missing text for an answer.
int Written(std::ostream& out, std::ostream& err, int failed) {
  out.flush();
  if (out) return kExitOk;
  err << "veyrant: cannot write to standard output\n";
  err.flush();
  return failed;
}

// Writes to standard output, or to the file through the platform.
int Deliver(const std::string& file, const std::string& bytes, Platform& os, std::ostream& out,
            std::ostream& err) {
  if (file.empty()) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return Written(out, err, kExitFileFailed);
  }
  try {
    os.WriteWholeFile(file, bytes);
  } catch (const RuntimeError& e) {
    err << "veyrant: " << e.what() << '\n';
    return kExitFileFailed;
  }
  return kExitOk;
}

int RunReport(const CommandLine& command, Platform& os, std::ostream& out, std::ostream& err) {
  ReportState state;
  BuildReport(os, state);
  std::string text = std::move(state.ReportText);  // a big environment makes it megabytes
  if (command.redact) text = RedactReport(text);
  const std::string bytes = command.format == CommandLine::Format::Json
                                ? ReportJson(ParseReport(text), command.redact)
                                : ReportFileBytes(os, text);
  return Deliver(command.reportFile, bytes, os, out, err);
}

// A report as Open reads it (Notepad's Unicode files too), else as its
// bytes read in the code page: compared even where they would not survive a
// save. Without a UTF-16 byte order mark that is the code page's reading
// either way, made once.
std::string CompareText(Platform& os, const std::string& path, std::string_view bytes) {
  if (!bytes.starts_with(kUtf16LeBom) && !bytes.starts_with(kUtf16BeBom)) return os.FromAnsi(bytes);
  try {
    return TextOfFileBytes(os, path, bytes).text;
  } catch (const RuntimeError&) {
    return os.FromAnsi(bytes);
  }
}

int RunCompare(const CommandLine& command, Platform& os, std::ostream& out, std::ostream& err) {
  std::vector<ReportDocument> reports;
  for (const std::string& path : {command.compareOld, command.compareNew}) {
    try {
      // Compared as read, even where the bytes would not survive a save.
      std::optional<ReportDocument> report =
          ReadSavedReport(os.ReadWholeFile(path),
                          [&](std::string_view bytes) { return CompareText(os, path, bytes); });
      if (!report) {
        err << "veyrant: Cannot compare \"" << path << "\": not a report\n";
        return kExitUnreadable;
      }
      reports.push_back(std::move(*report));
    } catch (const RuntimeError& e) {
      err << "veyrant: " << e.what() << '\n';
      return kExitUnreadable;
    } catch (const std::bad_alloc&) {
      err << "veyrant: Cannot read \"" << path << "\": " << kNoMemoryReason << '\n';
      return kExitUnreadable;
    }
  }
  const auto differences = CompareReports(reports[0], reports[1], command.compareAll);
  for (const std::string& line : differences) out << os.ToAnsi(line) << '\n';
  // A list that did not get out is no answer: not "they differ" (1).
  if (Written(out, err, kExitUnreadable) != kExitOk) return kExitUnreadable;
  return differences.empty() ? kExitOk : kExitDiffers;
}

// The name a machine goes by when its report names none.
std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int RunSummary(const CommandLine& command, Platform& os, std::ostream& out, std::ostream& err) {
  SummaryBuilder builder(command.format == CommandLine::Format::Html);
  bool unreadable = false;
  // Every file is tried, so one run names all that cannot be read. Files
  // are read as --compare reads them.
  for (const std::string& path : command.summaryFiles) {
    try {
      std::optional<ReportDocument> report =
          ReadSavedReport(os.ReadWholeFile(path),
                          [&](std::string_view bytes) { return CompareText(os, path, bytes); });
      if (!report) {
        err << "veyrant: Cannot summarize \"" << path << "\": not a report\n";
        unreadable = true;
        continue;
      }
      builder.Add(*report, FileName(path), path);
    } catch (const RuntimeError& e) {
      err << "veyrant: " << e.what() << '\n';
      unreadable = true;
    } catch (const std::bad_alloc&) {
      err << "veyrant: Cannot read \"" << path << "\": " << kNoMemoryReason << '\n';
      unreadable = true;
    }
  }
  if (unreadable) return kExitUnreadable;
  const Summary summary = builder.Finish(command.compareAll);
  const std::vector<MachineHistory> histories = Histories(summary, command.history);
  if (command.format == CommandLine::Format::Html)
    WriteFleetPage(out, summary, histories);
  else if (command.format == CommandLine::Format::Json)
    out << (command.history ? HistoryJson(summary, histories[0]) + "\n"
                            : SummaryJsonWithHistories(summary, histories));
  else if (command.history)
    out << os.ToAnsi(HistoryText(summary, histories));
  else
    out << os.ToAnsi(SummaryText(summary) + (histories.empty() ? "" : "\n") +
                     HistoryText(summary, histories));
  // As with --compare: a summary that did not get out is no answer.
  if (Written(out, err, kExitUnreadable) != kExitOk) return kExitUnreadable;
  return summary.differences.empty() ? kExitOk : kExitDiffers;
}

// An argument as an option: "--format=json" is "--format" with its value.
struct Option {
  std::string name;
  std::string value;
  bool hasValue = false;
};

Option SplitOption(const std::string& arg) {
  const std::size_t equals = arg.find('=');
  if (!arg.starts_with("--") || equals == std::string::npos) return {arg, {}, false};
  return {arg.substr(0, equals), arg.substr(equals + 1), true};
}

bool IsMode(const std::string& name) {
  return name == "--help" || name == "-h" || name == "--version" || name == "--report" ||
         name == "--compare" || name == "--summary" || name == "--history";
}

// Takes the option at args[i] into the command, with the arguments after it
// that belong to it (i moves past them); the usage error, if any.
std::optional<std::string> TakeOption(const std::vector<std::string>& args, std::size_t& i,
                                      const Option& option, CommandLine& command) {
  const std::string& arg = option.name;
  if (arg == "--help" || arg == "-h") {
    command.mode = CommandLine::Mode::Help;
  } else if (arg == "--version") {
    command.mode = CommandLine::Mode::Version;
  } else if (arg == "--report") {
    command.mode = CommandLine::Mode::Report;
    if (i + 1 < args.size() && !args[i + 1].starts_with("--")) command.reportFile = args[++i];
  } else if (arg == "--compare") {
    if (i + 2 >= args.size() || IsOption(args[i + 1]) || IsOption(args[i + 2]))
      return "--compare needs two report files";
    command.mode = CommandLine::Mode::Compare;
    command.compareOld = args[++i];
    command.compareNew = args[++i];
  } else if (arg == "--summary" || arg == "--history") {
    command.mode = CommandLine::Mode::Summary;
    command.history = arg == "--history";
  } else if (arg == "--format") {
    std::string format = option.value;
    if (!option.hasValue) {
      if (i + 1 >= args.size()) return "--format needs text, json or html";
      format = args[++i];
    }
    if (format == "json") {
      command.format = CommandLine::Format::Json;
    } else if (format == "html") {
      command.format = CommandLine::Format::Html;
    } else if (format != "text") {
      return "unknown format: " + format + " (text, json or html)";
    }
  } else if (arg == "--redact") {
    command.redact = true;
  } else if (arg == "--all") {
    command.compareAll = true;
  } else if (IsOption(arg)) {
    return "unknown option: " + arg;
  } else if (command.mode == CommandLine::Mode::Summary) {
    command.summaryFiles.push_back(arg);  // its options may stand between the files
  } else if (command.mode == CommandLine::Mode::Window && command.openFile.empty()) {
    command.openFile = arg;
  } else {
    return "unexpected argument: " + arg;
  }
  return std::nullopt;
}

// What the options given do not allow together; the usage error, if any.
std::optional<std::string> Conflict(const CommandLine& command,
                                    const std::set<std::string>& given) {
  if (!command.openFile.empty() && command.mode != CommandLine::Mode::Window)
    return "unexpected argument: " + command.openFile;
  const bool help =
      command.mode == CommandLine::Mode::Help || command.mode == CommandLine::Mode::Version;
  if (help && given.size() > 1) return "--help and --version stand alone";
  if (command.mode == CommandLine::Mode::Summary && command.summaryFiles.empty())
    return command.history ? "--history needs report files" : "--summary needs report files";
  if (command.format == CommandLine::Format::Html && command.mode != CommandLine::Mode::Summary)
    return "--format html goes with --summary or --history";
  if (given.contains("--redact") && command.mode != CommandLine::Mode::Report)
    return "--redact goes with --report";
  if (given.contains("--format") && command.mode != CommandLine::Mode::Report &&
      command.mode != CommandLine::Mode::Summary)
    return "--format goes with --report or --summary";
  if (given.contains("--all") && command.mode != CommandLine::Mode::Compare &&
      command.mode != CommandLine::Mode::Summary)
    return "--all goes with --compare or --summary";
  return std::nullopt;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine command;
  std::set<std::string> given;
  std::optional<std::string> error;
  for (std::size_t i = 0; i < args.size() && !error; ++i) {
    const Option option = SplitOption(args[i]);
    if (IsMode(option.name) && command.mode != CommandLine::Mode::Window) {
      error = "unexpected argument: " + args[i];
    } else if (!given.insert(option.name).second) {
      error = "repeated option: " + option.name;
    } else if (option.hasValue && option.name != "--format") {
      error = "unexpected value: " + args[i];
    } else {
      error = TakeOption(args, i, option, command);
    }
  }
  if (!error) error = Conflict(command, given);
  if (error) {
    command.mode = CommandLine::Mode::Usage;
    command.usageError = std::move(*error);
  }
  return command;
}

int RunHeadless(const CommandLine& command, Platform& os, std::ostream& out, std::ostream& err) {
  switch (command.mode) {
    case CommandLine::Mode::Help:
      out << kHelp;
      return Written(out, err, kExitFileFailed);
    case CommandLine::Mode::Version:
      out << VersionText() << '\n';
      return Written(out, err, kExitFileFailed);
    case CommandLine::Mode::Usage:
      err << "veyrant: " << command.usageError << "\nTry 'veyrant --help'.\n";
      return kExitUsage;
    case CommandLine::Mode::Compare:
      try {
        return RunCompare(command, os, out, err);
      } catch (const std::bad_alloc&) {
        err << "veyrant: the reports cannot be compared: " << kNoMemoryReason << '\n';
        return kExitUnreadable;
      }
    case CommandLine::Mode::Summary:
      try {
        return RunSummary(command, os, out, err);
      } catch (const std::bad_alloc&) {
        err << "veyrant: the reports cannot be summarized: " << kNoMemoryReason << '\n';
        return kExitUnreadable;
      }
    case CommandLine::Mode::Window:
    case CommandLine::Mode::Report:
      break;
  }
  try {
    return RunReport(command, os, out, err);
  } catch (const std::bad_alloc&) {
    err << "veyrant: the report cannot be made: " << kNoMemoryReason << '\n';
    return kExitFileFailed;
  }
}

}  // namespace veyrant
