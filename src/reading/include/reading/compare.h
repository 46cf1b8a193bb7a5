// What changed on a machine: two saved reports compared by section and label.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reading/report_document.h"
#include "reading/saved_report.h"

namespace veyrant {

// One readable line per difference, in report order, empty when the reports
// agree:
//   [Memory] Physical Memory Total: 511 Mb -> 1 024 Mb
//   + [Printers] Printer(2) = Laser  (HP LaserJet 4)
//   - [Drives] Drive D: Drive is not ready
// Unless `all` is set, values that change by themselves (date, time, time
// since reboot, available, free and used amounts, the variables a shell sets
// for each process: the lines the section table marks) are not compared.
// Every line is Printable.
std::vector<std::string> CompareReports(const ReportDocument& before, const ReportDocument& after,
                                        bool all);

// The same differences one at a time, their texts as the reports hold them,
// so that a long list is never held twice.
struct Difference {
  enum class Change { Changed, Added, Removed } change = Change::Changed;
  std::string_view section;  // a view into the report that has the line
  std::string key;           // "[Memory] Physical Memory Total"
  std::string before;        // Changed: the two values
  std::string after;
  std::string line;  // Added, Removed: the line, with its section and group in front
};
void ForEachDifference(const ReportDocument& before, const ReportDocument& after, bool all,
                       const std::function<void(Difference&&)>& take);

// The differences as one JSON document, in UTF-8, ending in LF; the files
// are named as given, and those read in another code page than the
// system's are listed.
struct DifferencesDocument {
  std::string json;
  std::size_t count = 0;
};
DifferencesDocument DifferencesJson(const ReportDocument& before, const ReportDocument& after,
                                    bool all, std::string_view oldName, std::string_view newName,
                                    std::span<const DecodedFile> decoded = {});

// A report's lines as the comparison matches them, in report order and
// without blank lines: the key that names a line within its report
// ("[Memory] Physical Memory Total", "[Environment] PATH", " #2" after a
// repeat), the value compared, and whether it changes by itself. Summaries
// of many reports match lines by the same rule.
struct ComparedLine {
  std::string_view section;  // a view into the document
  std::string key;
  std::string value;
  bool selfChanging = false;
  bool valued = false;  // false: the line is its own key (a header, an error, a bare line)
};
std::vector<ComparedLine> ComparedLines(const ReportDocument& document);

// The same lines one at a time, each with its key before its turn is known
// (no " #2"), for a reader that tells repeats apart on its own and keeps no
// list of them. The views last until the visit returns.
struct KeyedLine {
  std::string_view section;
  std::string_view key;
  std::string_view value;
  bool selfChanging = false;
  bool valued = false;
};
void ForEachKeyedLine(const ReportDocument& document,
                      const std::function<void(const KeyedLine&)>& visit);

// The text safe to print on a terminal: control characters other than TAB
// and bytes that are not well-formed UTF-8 become \xHH, so a file cannot
// retitle, clear or reprogram the terminal that shows its differences.
std::string Printable(std::string_view text);

}  // namespace veyrant
