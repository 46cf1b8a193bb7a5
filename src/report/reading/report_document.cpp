/*
 * Splits a report text into lines and works out each one's kind, enclosing section and group, and
 * the offsets where its data or error text starts. ParseReport carries the current section,
 * sub-header and drive block from line to line, and hands lines that are neither blank nor a
 * header to Classify. The accessors cut views out of a line's own text by the stored offsets, so a
 * view lasts only while that text stays unchanged. Text joins the lines with their kept line ends
 * to restore the input.
 */
#include "report/reading/report_document.h"

#include <algorithm>
#include <array>

#include "report/rules/labels.h"

namespace veyrant {

namespace {

constexpr std::string_view kLabelSeparator = " = ";
constexpr std::string_view kErrorWord = "Error ";
constexpr std::string_view kErrorPrefix = "Error Get_";

// Headings that stand inside a section rather than starting one.
constexpr std::array<std::string_view, 3> kSubHeaders = {"[Months]", "[Days]", "[Hard Disk]"};

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// "Error Get_" and a collector's name, nothing else.
bool IsErrorText(std::string_view text) {
  if (!text.starts_with(kErrorPrefix) || text.size() == kErrorPrefix.size()) return false;
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(kErrorPrefix.size()), text.end(),
                     IsNameChar);
}

// Empty brackets are no header, and a '=' rules one out, so "[a]=[b]" stays an ordinary line
// although it starts and ends with brackets.
bool IsHeader(std::string_view text) {
  return text.size() > 2 && text.front() == '[' && text.back() == ']' &&
         text.find('=') == std::string_view::npos;
}

// Sections and groups whose lines have no label, whatever they hold.
bool HoldsBareLines(const ReportLine& line) {
  return line.section == labels::kEnvironment || line.section == labels::kPorts ||
         line.group == labels::kMonths || line.group == labels::kDays;
}

// A value with line breaks can put any line into the environment list; only
// its closing empty line, or its error line, comes before the next header.
bool EndsEnvironment(const ReportDocument& document) {
  if (document.lines.empty()) return true;
  const LineKind previous = document.lines.back().kind;
  return previous == LineKind::Blank || previous == LineKind::Error ||
         previous == LineKind::Section;
}

// Needs text, indented, section and group set beforehand. Errors are tested first, so that an
// "Error Get_X" line in the environment list gets the kind EndsEnvironment looks for instead of
// passing as a bare string.
void Classify(ReportLine& line) {
  const std::size_t bodyAt = line.indented ? 1 : 0;
  const std::string_view body = line.Body();
  line.dataAt = line.text.size();
  if (IsErrorText(body)) {
    line.kind = LineKind::Error;
    line.errorAt = bodyAt;
    return;
  }
  if (line.section == labels::kDrives && !line.indented && body.starts_with("Drive ") &&
      body.ends_with(":")) {
    line.kind = LineKind::Block;
    line.dataAt = bodyAt + 6;
    return;
  }
  if (HoldsBareLines(line)) {
    line.kind = LineKind::Bare;
    // Only environment strings are split at '=': in "PATH=C:\bin" it stands at 4, so the data
    // starts at 5. Months, days and ports are data from the start of the body.
    const std::size_t equals = line.section == labels::kEnvironment ? body.find('=') : body.npos;
    line.dataAt = bodyAt + (equals == body.npos ? 0 : equals + 1);
    return;
  }
  std::size_t separator = body.find(kLabelSeparator);
  // A label whose empty value lost its trailing blank in an editor.
  if (separator == body.npos && body.ends_with(" =")) separator = body.size() - 2;
  if (separator == body.npos) {
    line.kind = LineKind::Bare;
    line.dataAt = bodyAt;
    return;
  }
  line.label = std::string(body.substr(0, separator));
  // The minimum serves the trimmed form: "Date =" has size 6 and its separator at 4, and 4 + 3
  // would lie beyond the text.
  line.dataAt = std::min(line.text.size(), bodyAt + separator + kLabelSeparator.size());
  line.kind = LineKind::Value;
  const std::string_view value = line.Value();
  if (IsErrorText(value)) {
    line.kind = LineKind::Error;
    // Value() is a view into line.text, so the pointer difference is an offset in that text, with
    // the TAB, label and layout blanks counted.
    line.errorAt = static_cast<std::size_t>(value.data() - line.text.data());
    line.dataAt = line.text.size();
  }
}

}  // namespace

std::string_view ReportLine::Body() const {
  return std::string_view(text).substr(indented ? 1 : 0);
}

std::string_view ReportLine::Data() const {
  return std::string_view(text).substr(std::min(dataAt, text.size()));
}

std::string_view ReportLine::Value() const {
  const std::string_view data = Data();
  // For a value of blanks alone the search gives npos; the minimum turns that into an empty view,
  // where substr would throw.
  return data.substr(std::min(data.size(), data.find_first_not_of(' ')));
}

std::string_view ReportLine::ErrorName() const {
  if (kind != LineKind::Error) return {};
  return std::string_view(text).substr(errorAt + kErrorWord.size());
}

std::string ReportDocument::Text() const {
  std::string text;
  for (const ReportLine& line : lines) text.append(line.text).append(line.lineEnd);
  return text;
}

ReportDocument ParseReport(std::string_view text) {
  ReportDocument document;
  std::string section;
  std::string subHeader;
  std::string block;
  std::size_t start = 0;
  while (start < text.size()) {
    ReportLine line;
    const std::size_t newline = text.find('\n', start);
    std::size_t end = newline == text.npos ? text.size() : newline;
    const std::size_t next = newline == text.npos ? text.size() : newline + 1;
    // A CR belongs to the line end only when an LF follows; one that closes the whole text stays
    // in the line's text.
    if (end > start && text[end - 1] == '\r' && newline != text.npos) --end;
    line.text = std::string(text.substr(start, end - start));
    line.lineEnd = std::string(text.substr(end, next - end));
    start = next;

    if (line.text.empty()) {
      line.kind = LineKind::Blank;
    } else if (IsHeader(line.text) &&
               (section != labels::kEnvironment || EndsEnvironment(document))) {
      const std::string name = line.text.substr(1, line.text.size() - 2);
      block.clear();
      if (std::find(kSubHeaders.begin(), kSubHeaders.end(), line.text) != kSubHeaders.end()) {
        line.kind = LineKind::SubHeader;
        subHeader = name;
      } else {
        line.kind = LineKind::Section;
        section = name;
        subHeader.clear();
      }
      line.dataAt = line.text.size();
    } else {
      line.indented = line.text.front() == '\t';
      // Any unindented line closes the drive block, while a blank line never gets here and leaves
      // it open.
      if (!line.indented) block.clear();
      line.group = line.indented && !block.empty() ? block : subHeader;
      line.section = section;
      Classify(line);
      if (line.kind == LineKind::Block) {
        block = std::string(line.Body());
        line.group.clear();
      }
    }
    // Blank and header lines skipped the assignment above. A Section line carries its own name,
    // since section has already changed.
    line.section = section;
    document.lines.push_back(std::move(line));
  }
  return document;
}

}  // namespace veyrant
