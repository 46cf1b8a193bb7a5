/*
 * Checks a finished report against a table of expected sections drawn from ReportSections(), and
 * returns the first broken rule or an empty string. CheckReport cuts the text into lines, finds
 * each section's header, then checks the spacing, leading lines, error lines and inner headers
 * around and below it. Later steps index lines by positions that earlier steps have proved, so
 * their order matters.
 */
#include "report_invariants.h"

#include <string>
#include <vector>

#include "rules/labels.h"
#include "run/sections.h"

namespace veyrant::fuzzing {

namespace {

// One row of ReportSections() with its headers spelled out. It hides veyrant::Section in this
// namespace, hence the qualified name below. The collectors are views, so the names behind them
// must outlive the table.
struct Section {
  std::string header;
  // In the order their error lines can follow one another: a nested
  // collector's before the lines its caller writes after it.
  std::vector<std::string_view> collectors;
  std::vector<std::string> innerHeaders;
  bool blankLineBefore = true;
  std::vector<std::string> leadingLines;  // the run's own, right after the header
  bool details = false;
};

// Built on the first call and then shared by every later check.
const std::vector<Section>& Sections() {
  static const std::vector<Section> sections = [] {
    std::vector<Section> out;
    for (const veyrant::Section& row : ReportSections()) {
      Section& section = out.emplace_back();
      section.header = labels::Header(row.name);
      for (const NamedCollector& nested : row.nested) section.collectors.push_back(nested.name);
      for (const NamedCollector& collector : row.collectors)
        section.collectors.push_back(collector.name);
      for (std::string_view inner : row.innerHeaders)
        section.innerHeaders.push_back(labels::Header(inner));
      section.blankLineBefore = row.blankLineBefore;
      section.details = row.details;
      if (row.leadingLines != nullptr) {
        const std::string leading = row.leadingLines();
        // Cuts at each CR LF: "a\r\nb\r\n" gives "a" and "b". Text after the last CR LF would not
        // be taken.
        for (std::size_t start = 0, end; (end = leading.find("\r\n", start)) != leading.npos;
             start = end + 2)
          section.leadingLines.push_back(leading.substr(start, end - start));
      }
    }
    return out;
  }();
  return sections;
}

// Keeps a message on one line of plain ASCII: at most 80 bytes, with each byte outside 0x20 to
// 0x7E as a dot, so "a\tb" shows as "a.b".
std::string Shown(std::string_view line) {
  std::string shown;
  for (char ch : line.substr(0, 80)) {
    const auto b = static_cast<unsigned char>(ch);
    shown += b < 0x20 || b >= 0x7F ? '.' : ch;
  }
  return shown;
}

std::string At(std::size_t index, std::string_view line, std::string_view rule) {
  return "line " + std::to_string(index + 1) + " \"" + Shown(line) + "\": " + std::string(rule);
}

// Error lines of one section's body, lines [begin, end).
std::string CheckErrorLines(const std::vector<std::string_view>& lines, std::size_t begin,
                            std::size_t end, const Section& section) {
  std::size_t next = 0;  // the first collector whose error line may still come
  for (std::size_t i = begin; i < end; ++i) {
    const std::string_view line = lines[i];
    // Takes the rest of the line as the name, so anything after a collector's name makes the match
    // fail.
    const auto at = line.find("Get_");
    if (at == std::string_view::npos) continue;
    const std::string_view name = line.substr(at);
    std::size_t which = 0;
    while (which < section.collectors.size() && section.collectors[which] != name) ++which;
    // In "OS = Error Get_X" the name starts at 11 and "Error " at 5. The test at < 6 must come
    // first, since at - 6 would wrap around.
    if (which == section.collectors.size() || at < 6 || line.substr(at - 6, 6) != "Error ")
      return At(i, line, "not an error line of a collector of " + std::string(section.header));
    const std::string_view label = line.substr(0, at - 6);
    const auto last = label.find_last_not_of(' ');
    // An empty label passes, one of spaces alone does not; "OS = " passes, as its last character
    // other than a space is "=".
    if (!label.empty() && (last == std::string_view::npos || label[last] != '='))
      return At(i, line, "an error line neither alone nor directly after a label");
    // Collectors may be skipped but not repeated or revisited: after an error of collector 2, next
    // is 3.
    if (which < next) return At(i, line, "an error line out of the collectors' order");
    next = which + 1;
    if (which + 1 == section.collectors.size() && i + 1 != end)
      return At(i, line, "lines after the error line of the section's last collector");
  }
  return {};
}

}  // namespace

std::string CheckReport(std::string_view text, bool details) {
  if (!text.ends_with("\r\n")) return "the text does not end in CR LF";
  std::vector<std::string_view> lines;
  // Relies on the CR LF ending checked above: otherwise end could be npos, and end + 2 would wrap
  // to 1 and restart the loop.
  for (std::size_t start = 0; start < text.size();) {
    const auto end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find_first_of("\r\n") != std::string_view::npos)
      return At(i, lines[i], "a CR or LF inside the line");
  // The size test also guards the index lines.size() - 2 below.
  if (lines.size() < 2 || lines[0] != Sections().front().header)
    return "the report does not start with " + Sections().front().header;
  // "A\r\n\r\n" gives the lines "A" and "", so the last must be empty and the one before it not.
  if (!lines.back().empty() || lines[lines.size() - 2].empty())
    return "the text does not end with exactly one empty line";

  std::vector<Section> sections;
  for (const Section& section : Sections())
    if (details || !section.details) sections.push_back(section);
  constexpr std::size_t kNone = std::string_view::npos;
  std::vector<std::size_t> at(sections.size(), kNone);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (std::size_t s = 0; s < sections.size(); ++s) {
      if (lines[i] != sections[s].header) continue;
      if (at[s] != kNone) return At(i, lines[i], "a header for the second time");
      at[s] = i;
    }
  }
  for (std::size_t s = 1; s < sections.size(); ++s) {
    if (at[s] == kNone) return "no header " + std::string(sections[s].header);
    if (at[s] < at[s - 1]) return At(at[s], lines[at[s]], "a header out of order");
  }

  for (std::size_t s = 0; s < sections.size(); ++s) {
    const std::size_t header = at[s];
    if (s > 0 && !sections[s].blankLineBefore) {
      // The section before ends in the empty line or its last collector's error.
      const std::string lastError = "Error " + std::string(sections[s - 1].collectors.back());
      if (!lines[header - 1].empty() && lines[header - 1] != lastError)
        return At(header, lines[header],
                  "neither the empty line the section before ends in nor its error above");
    } else if (s > 0 && (!lines[header - 1].empty() || lines[header - 2].empty())) {
      // With header at 1 the first test already holds, because lines[0] is a header, so header - 2
      // is not evaluated.
      return At(header, lines[header], "not exactly one empty line above the header");
    }
    for (std::size_t k = 0; k < sections[s].leadingLines.size(); ++k)
      if (header + 1 + k >= lines.size() || lines[header + 1 + k] != sections[s].leadingLines[k])
        return "the lines the run writes after " + sections[s].header + " are not there";
    const std::size_t begin = header + 1 + sections[s].leadingLines.size();
    std::size_t end = lines.size() - 1;  // the closing empty line is the run's
    // With the next header at index 12, the body ends before 11 when an empty line belongs above
    // that header, else before 12.
    if (s + 1 < sections.size()) end = sections[s + 1].blankLineBefore ? at[s + 1] - 1 : at[s + 1];
    if (std::string fault = CheckErrorLines(lines, begin, end, sections[s]); !fault.empty())
      return fault;
    for (std::string_view inner : sections[s].innerHeaders) {
      // Searches the whole report, so a copy in another section is found too; an inner header that
      // is absent breaks no rule here.
      for (std::size_t i = 0, seen = 0; i < lines.size(); ++i) {
        if (lines[i] != inner) continue;
        if (i < begin || i >= end || ++seen > 1)
          return At(i, lines[i], "an inner header twice or outside its section");
      }
    }
  }
  return {};
}

}  // namespace veyrant::fuzzing
