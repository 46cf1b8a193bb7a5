// One view of many reports: for every line whose value is not the same on
// all machines, the values with their counts and the machines that hold the
// rarer ones. Lines are matched as --compare matches them, and what changes
// by itself is left out unless asked for.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reading/report_document.h"
#include "reading/saved_report.h"

namespace veyrant {

struct SummaryValue {
  std::optional<std::string> value;  // nothing: these reports have no such line
  std::vector<uint32_t> machines;    // indexes into Summary::machines
  bool named = false;                // a rarer value, whose machines are shown
};

struct SummaryLine {
  std::string section;
  std::string key;                   // as --compare names it
  bool valued = true;                // false: the line is its own key, there or not
  std::vector<SummaryValue> values;  // the most common first
};

// What the history and the fleet page read of a report besides its
// differences: a few lines' values as written, empty where it has none.
struct ReportFacts {
  std::string file;                         // the name it was given under
  std::string path;                         // where it was read from, as given
  std::string computer;                     // [General] Computer Name
  std::string application;                  // [General] Application
  std::string date, time;                   // [General] Date and Time
  std::string system, version;              // [System] Operating System and Version
  std::string memory;                       // [Memory] Physical Memory Total
  std::string dateFormat, timeFormat;       // [Region Locale]: the pictures of the two above
  std::array<std::string, 12> months;       // [Months]: "Jan\tJanuar"...
  std::shared_ptr<const std::string> text;  // the report, where the builder keeps it
};

struct Summary {
  std::vector<std::string> machines;  // one name a report, in the order given
  std::vector<ReportFacts> reports;   // in the same order
  std::vector<SummaryLine> differences;
};

// Takes the reports one at a time and keeps only their keyed lines, each key
// and value once however many reports hold it, so a thousand reports cost
// the lines they hold, not their documents, and one large report little
// more than its own text.
class SummaryBuilder {
public:
  // keepTexts: each report's text stays in its facts, for a page that shows it.
  explicit SummaryBuilder(bool keepTexts = false);
  SummaryBuilder(const SummaryBuilder&) = delete;
  SummaryBuilder& operator=(const SummaryBuilder&) = delete;
  ~SummaryBuilder();  // fileName stands in for the machine when the report names none, names it
  // "<computer>" (redacted), or names a machine another report names too;
  // path, where the history tells reports of one machine apart (fileName
  // when empty).
  void Add(const ReportDocument& document, std::string fileName, std::string path = {});
  Summary Finish(bool all) const;

private:
  struct Lines;
  std::unique_ptr<Lines> lines_;
  std::vector<ReportFacts> facts_;
  bool keepTexts_;
};

// The summary for people: a count line, a note for each file read in
// another code page, then each differing line with its values, "(no line)"
// where a report lacks it and "(present)" where it has a line that is its
// own key; lines end in LF and hold nothing a terminal would obey.
std::string SummaryText(const Summary& summary, std::span<const DecodedFile> decoded = {});

// The same as one JSON document, in UTF-8, ending in LF.
std::string SummaryJson(const Summary& summary, std::span<const DecodedFile> decoded = {});

}  // namespace veyrant
