// One view of many reports: for every line whose value is not the same on
// all machines, the values with their counts and the machines that hold the
// rarer ones. Lines are matched as --compare matches them, and what changes
// by itself is left out unless asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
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
  std::string key;                   // as --compare names the line
  bool valued = true;                // false: the line is its own key, there or not
  std::vector<SummaryValue> values;  // the most common first
};

struct Summary {
  std::vector<std::string> machines;  // one name a report, in the order given
  std::vector<SummaryLine> differences;
};

// Takes the reports one at a time and keeps only their keyed lines, so a
// thousand reports cost the lines they hold, not their documents.
class SummaryBuilder {
public:
  // fileName stands in for the machine when the report names none, names it
  // "<computer>" (redacted), or names a machine another report names too.
  void Add(const ReportDocument& document, std::string fileName);
  Summary Finish(bool all) const;

private:
  struct Key {
    std::string section;
    std::string key;
    bool selfChanging = true;
    bool valued = false;
    uint32_t next = 0;  // the next key in report order; 0 ends the list
    std::vector<std::pair<std::string, std::vector<uint32_t>>> values;  // in order of first sight
    std::unordered_map<std::string, uint32_t> valueAt;
  };

  std::vector<Key> keys_ = std::vector<Key>(1);  // keys_[0] heads the order
  std::unordered_map<std::string, uint32_t> byKey_;
  std::vector<std::string> computerNames_;
  std::vector<std::string> fileNames_;
};

// The summary for people: a count line, a note for each file read in
// another code page, then each differing line with its values, "(no line)"
// where a report lacks it and "(present)" where it has a line that is its
// own key; lines end in LF and hold nothing a terminal would obey.
std::string SummaryText(const Summary& summary, std::span<const DecodedFile> decoded = {});

// The same as one JSON document, in UTF-8, ending in LF.
std::string SummaryJson(const Summary& summary, std::span<const DecodedFile> decoded = {});

}  // namespace veyrant
