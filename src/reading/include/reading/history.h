// One machine over time: its reports in the order of their own Date and
// Time, each with what changed since the one before, taken from what the
// summary of those reports found to differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reading/summary.h"

namespace veyrant {

// The moment a report's Date and Time name, in seconds from 1 January of
// the year 1 on the machine's own clock (reports carry no time zone), read
// by the pictures of its own [Region Locale] Date Format and Time Format
// lines, as Windows writes them ("dd.MM.yyyy", "h:mm:ss tt"), with the
// month names of its [Months]. Nothing when a line is missing or its text
// does not fit its picture.
std::optional<int64_t> ReportMoment(const ReportFacts& facts);

// "2026-12-22T11:08:36".
std::string IsoMoment(int64_t moment);

struct HistoryChange {
  std::string key;                           // as --compare names the line
  std::optional<std::string> before, after;  // nothing: the report has no such line
  bool valued = true;                        // false: the line is its own key, there or not
};

struct HistoryStep {
  uint32_t report = 0;  // into Summary::reports
  std::optional<int64_t> at;
  std::vector<HistoryChange> changes;  // since the step before; none for the first
};

struct MachineHistory {
  std::string machine;  // the computer name of its latest report
  // The reports whose moment was read in time order (as given where two
  // name the same moment), then those whose moment was not, as given.
  std::vector<HistoryStep> steps;
};

// The reports of each computer name that more than one report gives, or
// with oneMachine all of them as one machine's, each history with what
// changed from one report to the next among the summary's differences
// (what changes by itself only where the summary kept it).
std::vector<MachineHistory> Histories(const Summary& summary, bool oneMachine);

// "3 reports in time order", or "1 report".
std::string HistoryHeading(const MachineHistory& history);

// Each history for people, LF line ends, nothing a terminal would obey:
//   kestrel: 2 reports in time order
//     22.12.2026 11:08:36  2026-12/kestrel.txt
//     05.01.2027 09:00:00  2027-01/kestrel.txt
//       [Memory] Physical Memory Total: 15 890 Mb -> 31 780 Mb
//       + [Printers] Printer(3): Keller  (HP LaserJet 4)
std::string HistoryText(const Summary& summary, const std::vector<MachineHistory>& histories);

// One history as a JSON object, its inner lines indented past `indent`,
// without a line end:
//   {"machine": "kestrel", "reports": [
//     {"file": "2026-12/kestrel.txt", "date": "22.12.2026", "time": "11:08:36",
//      "at": "2026-12-22T11:08:36", "changes": []},
//     {"file": "2027-01/kestrel.txt", ..., "changes": [
//       {"key": "[Memory] Physical Memory Total", "before": "15 890 Mb", "after": "31 780 Mb"}]}]}
// "at" is null where the moment was not read, "before" and "after" where
// the report has no such line.
std::string HistoryJson(const Summary& summary, const MachineHistory& history,
                        std::size_t indent = 0);

// SummaryJson with the histories after the differences, when there are any.
std::string SummaryJsonWithHistories(const Summary& summary,
                                     const std::vector<MachineHistory>& histories,
                                     std::span<const DecodedFile> decoded = {});

}  // namespace veyrant
