#include "app/headless.h"

#include <algorithm>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <utility>

#include "app/options.h"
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
#include "rules/labels.h"
#include "run/report.h"
#include "run/sections.h"

namespace veyrant {

namespace {

std::string VersionText() { return std::string(kApplication.title) + " " + VersionNumber(); }

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// One run of a headless mode: what it writes, and its errors, which go out
// at its end as one text, so a redirected error file is in one encoding.
class Run {
public:
  Run(const CommandLine& command, Platform& os, const Streams& streams)
      : command_(command), os_(os), streams_(streams) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // The errors, once the run is over.
  void SendErrors() {
    if (errors_.empty()) return;
    const std::string bytes = streams_.windows && !streams_.errIsConsole
                                  ? TextFileBytes(os_, errors_)
                                  : std::move(errors_);
    streams_.err.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    streams_.err.flush();
  }

  const CommandLine& command() const { return command_; }
  Platform& os() { return os_; }

  void Error(std::string_view line) { Note("veyrant: " + std::string(line)); }
  void Note(std::string_view line) { errors_.append(line).append("\n"); }

  // Program text for people: in a console as it is, else as the system's
  // text files are (the locale's set; on Windows as Save writes it).
  int Text(std::string text, bool windowsLines, int failed) {
    if (windowsLines && streams_.windows) text = WithCrLf(text);
    return Bytes(streams_.outIsConsole ? text : TextFileBytes(os_, text), failed);
  }

  // JSON: UTF-8 whatever the stream.
  int Json(std::string_view json, int failed) { return Bytes(json, failed); }

  // The report: in a console its text, else the bytes Save writes.
  int Report(std::string_view text, int failed) {
    if (streams_.outIsConsole) return Bytes(std::string(text) + "\r\n", failed);
    return Bytes(ReportFileBytes(os_, text), failed);
  }

private:
  // Standard output that is closed or full fails the command, with a word on
  // standard error: a script must not take the missing text for an answer.
  int Bytes(std::string_view bytes, int failed) {
    streams_.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    streams_.out.flush();
    if (streams_.out) return kExitOk;
    Error("cannot write to standard output");
    return failed;
  }

  const CommandLine& command_;
  Platform& os_;
  const Streams& streams_;
  std::string errors_;
};

bool Named(const CommandLine& command, std::string_view section) {
  return std::ranges::find(command.sections, section) != command.sections.end();
}

// Whether the run writes a section: the plain report's, the details' with
// --details, and any that --section names.
bool Written(const CommandLine& command, const Section& section) {
  return InPlainReport(section) || command.details || Named(command, section.name);
}

// Whether a section is one --section chose, [General] always; without
// --section, every section written.
bool Chosen(const CommandLine& command, const Section& section) {
  if (command.sections.empty()) return Written(command, section);
  return section.name == labels::kGeneral || Named(command, section.name);
}

// The sections of a chosen report, as its JSON names them.
std::vector<std::string> ChosenNames(const CommandLine& command) {
  if (command.sections.empty()) return {};
  std::vector<std::string> names{std::string(labels::kGeneral)};
  for (const std::string& name : command.sections)
    if (name != labels::kGeneral) names.push_back(name);
  return names;
}

int RunReport(Run& run) {
  const CommandLine& command = run.command();
  Platform& os = run.os();
  ReportState state;
  std::string text;
  if (command.redact && !command.sections.empty()) {
    // The names to hide come from every section, chosen or not.
    text = RedactReport(
        BuildReport(os, state, [&](const Section& section) { return Written(command, section); }));
    text = SelectSections(ParseReport(std::move(text)), [&](std::string_view name) {
             const Section* section = FindSection(name);
             return section != nullptr && Chosen(command, *section);
           }).Text();
  } else {
    BuildReport(os, state, [&](const Section& section) { return Chosen(command, section); });
    text = std::move(state.ReportText);  // a big environment makes it megabytes
    if (command.redact) text = RedactReport(text);
  }
  if (command.format == Format::Json) {
    const std::string json = ReportJson(ParseReport(text), command.redact, ChosenNames(command));
    if (command.reportFile.empty()) return run.Json(json, kExitFileFailed);
    text = json;
  } else if (command.reportFile.empty()) {
    return run.Report(text, kExitFileFailed);
  } else {
    text = ReportFileBytes(os, text);
  }
  try {
    os.WriteWholeFile(command.reportFile, text);
  } catch (const RuntimeError& e) {
    run.Error(e.what());
    return kExitFileFailed;
  }
  return kExitOk;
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

// A saved report from a file, a pipe or standard input, with only the
// chosen sections; nothing, after its error, when it cannot be read.
std::optional<SavedReport> ReadReport(Run& run, const std::string& path, std::string_view verb,
                                      std::vector<DecodedFile>& decoded) {
  Platform& os = run.os();
  try {
    std::optional<SavedReport> report = ReadSavedReport(
        path == kStandardStream ? os.ReadStandardInput() : os.ReadWholeStream(path),
        [&](std::string_view bytes) { return CompareText(os, path, bytes); },
        [&](uint32_t codePage, std::string_view bytes) {
          return os.FromCodePage(codePage, bytes);
        });
    if (!report) {
      run.Error("Cannot " + std::string(verb) + " \"" + path + "\": not a report");
      return std::nullopt;
    }
    if (report->codePage != 0) decoded.push_back({path, report->codePage, report->languageId});
    if (!run.command().sections.empty())
      report->document = SelectSections(report->document, [&](std::string_view section) {
        return section == labels::kGeneral || Named(run.command(), section);
      });
    return report;
  } catch (const RuntimeError& e) {
    run.Error(e.what());
  } catch (const std::bad_alloc&) {
    run.Error("Cannot read \"" + path + "\": " + std::string(kNoMemoryReason));
  }
  return std::nullopt;
}

int RunCompare(Run& run) {
  const CommandLine& command = run.command();
  std::vector<DecodedFile> decoded;
  std::vector<ReportDocument> reports;
  for (const std::string& path : {command.compareOld, command.compareNew}) {
    std::optional<SavedReport> report = ReadReport(run, path, "compare", decoded);
    if (!report) return kExitUnreadable;
    reports.push_back(std::move(report->document));
  }
  // A list that did not get out is no answer: not "they differ" (1).
  if (command.format == Format::Json) {
    const DifferencesDocument document =
        DifferencesJson(reports[0], reports[1], command.compareAll, command.compareOld,
                        command.compareNew, decoded);
    if (run.Json(document.json, kExitUnreadable) != kExitOk) return kExitUnreadable;
    return document.count == 0 ? kExitOk : kExitDiffers;
  }
  const auto differences = CompareReports(reports[0], reports[1], command.compareAll);
  std::string text;
  for (const DecodedFile& file : decoded) text.append(Printable(DecodedNote(file))).append("\n");
  for (const std::string& line : differences) text.append(line).append("\n");
  if (run.Text(std::move(text), true, kExitUnreadable) != kExitOk) return kExitUnreadable;
  return differences.empty() ? kExitOk : kExitDiffers;
}

// The name a machine goes by when its report names none.
std::string FileName(const std::string& path) {
  // Either kind of slash ends the folder part on every platform: "reports/pc1.txt" has its last
  // slash at 7 and gives "pc1.txt". A path without one is returned whole.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int RunSummary(Run& run) {
  const CommandLine& command = run.command();
  SummaryBuilder builder(command.format == Format::Html);
  std::vector<DecodedFile> decoded;
  bool unreadable = false;
  // Every file is tried, so one run names all that cannot be read. Files
  // are read as --compare reads them.
  for (const std::string& path : command.summaryFiles) {
    const std::optional<SavedReport> report = ReadReport(run, path, "summarize", decoded);
    if (!report) {
      unreadable = true;
      continue;
    }
    builder.Add(report->document, FileName(path), path);
  }
  if (unreadable) return kExitUnreadable;
  const Summary summary = builder.Finish(command.compareAll);
  const std::vector<MachineHistory> histories = Histories(summary, command.history);
  // As with --compare: a summary that did not get out is no answer.
  int written = kExitOk;
  if (command.format == Format::Html) {
    std::ostringstream page;
    WriteFleetPage(page, summary, histories);
    written = run.Json(page.str(), kExitUnreadable);  // UTF-8, as JSON is
  } else if (command.format == Format::Json) {
    written = run.Json(command.history ? HistoryJson(summary, histories[0]) + "\n"
                                       : SummaryJsonWithHistories(summary, histories, decoded),
                       kExitUnreadable);
  } else if (command.history) {
    written = run.Text(HistoryText(summary, histories), false, kExitUnreadable);
  } else {
    written = run.Text(SummaryText(summary, decoded) + (histories.empty() ? "" : "\n") +
                           HistoryText(summary, histories),
                       false, kExitUnreadable);
  }
  if (written != kExitOk) return kExitUnreadable;
  return summary.differences.empty() ? kExitOk : kExitDiffers;
}

int RunMode(Run& run) {
  switch (run.command().mode) {
    case Mode::Help:
      return run.Text(HelpText(), true, kExitFileFailed);
    case Mode::Version:
      return run.Text(VersionText() + "\n", true, kExitFileFailed);
    case Mode::Usage:
      run.Error(run.command().usageError);
      run.Note("Try 'veyrant --help'.");
      return kExitUsage;
    case Mode::Compare:
      try {
        return RunCompare(run);
      } catch (const std::bad_alloc&) {
        run.Error("the reports cannot be compared: " + std::string(kNoMemoryReason));
        return kExitUnreadable;
      }
    case Mode::Summary:
    case Mode::History:
      try {
        return RunSummary(run);
      } catch (const std::bad_alloc&) {
        run.Error("the reports cannot be summarized: " + std::string(kNoMemoryReason));
        return kExitUnreadable;
      }
    case Mode::Window:
    case Mode::Report:
      break;
  }
  try {
    return RunReport(run);
  } catch (const std::bad_alloc&) {
    run.Error("the report cannot be made: " + std::string(kNoMemoryReason));
    return kExitFileFailed;
  }
}

}  // namespace

int RunHeadless(const CommandLine& command, Platform& os, const Streams& streams) {
  Run run(command, os, streams);
  const int status = RunMode(run);
  run.SendErrors();
  return status;
}

int RunHeadless(const CommandLine& command, Platform& os, std::ostream& out, std::ostream& err) {
  return RunHeadless(command, os, Streams{out, err});
}

}  // namespace veyrant
