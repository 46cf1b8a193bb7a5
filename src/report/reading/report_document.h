// A report text read back line by line, each line knowing its section, its
// shape and where the machine's data in it starts. The views for scripts
// (JSON, redaction, comparison) all read reports through this one parser.
// Every line keeps its own line end, so Text() gives back the very text
// that was parsed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veyrant {

enum class LineKind {
  Blank,      // an empty line: layout only
  Section,    // "[System]": starts a section
  SubHeader,  // "[Months]", "[Days]", "[Hard Disk]": a heading inside a section
  Block,      // "Drive C:": heads the TAB lines under it
  Value,      // "Label = value"
  Error,      // "Error Get_X", or "Label = Error Get_X"
  Bare,       // no label: environment strings, months, days, ports, other lines
};

struct ReportLine {
  LineKind kind = LineKind::Bare;
  std::string text;         // as written, without the line end
  std::string lineEnd;      // "\r\n", "\n", or "" for a last line without one
  std::string section;      // the enclosing section's name, without brackets
  std::string group;        // the enclosing sub-header or drive block, if any
  std::string label;        // Value lines, and Error lines that stand after a label
  bool indented = false;    // a TAB in front
  std::size_t dataAt = 0;   // where the machine's data starts in text
  std::size_t errorAt = 0;  // Error lines: where "Error " starts in text

  // The line without its leading TAB.
  std::string_view Body() const;
  // The part that holds what the machine returned (for an environment
  // string, its value after the first "="); empty for headers and errors.
  std::string_view Data() const;
  // A Value line's value without the blanks that lay it out after the label.
  std::string_view Value() const;
  // "Get_X" of an Error line.
  std::string_view ErrorName() const;
};

struct ReportDocument {
  std::vector<ReportLine> lines;

  std::string Text() const;
};

// Lines end in CR LF or LF. Lines before the first header belong to a
// section with an empty name.
ReportDocument ParseReport(std::string_view text);

}  // namespace veyrant
