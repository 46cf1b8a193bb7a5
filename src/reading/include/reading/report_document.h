// A report text read back line by line, each line knowing its section, its
// shape and where the machine's data in it starts. The views for scripts
// (JSON, redaction, comparison, summaries) all read reports through this
// one parser. Every line keeps its own line end, so Text() gives back the
// very text that was parsed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace veyrant {

enum class LineKind : uint8_t {
  Blank,      // an empty line: layout only
  Section,    // "[System]": starts a section
  SubHeader,  // "[Months]", "[Days]", "[Hard Disk]": a heading inside a section
  Block,      // "Drive C:": heads the TAB lines under it
  Value,      // "Label = value"
  Error,      // "Error Get_X", or "Label = Error Get_X"
  Bare,       // no label: environment strings, months, days, ports, other lines
};

// One line as a view into its document: valid while the document lives.
struct ReportLine {
  LineKind kind = LineKind::Bare;
  std::string_view text;     // as written, without the line end
  std::string_view lineEnd;  // "\r\n", "\n", "\r", or "" for a last line without one
  std::string_view section;  // the enclosing section's name, without brackets
  std::string_view group;    // the enclosing sub-header or drive block, if any
  std::string_view label;    // Value lines, and Error lines that stand after a label
  bool indented = false;     // a TAB in front of a line of [Drives]
  std::size_t dataAt = 0;    // where the machine's data starts in text
  std::size_t errorAt = 0;   // Error lines: where "Error " starts in text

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

// The lines of a document. It keeps the text once and a few numbers a
// line, so a report costs a small multiple of its size in memory; lines are
// handed out as views.
class ReportLines {
public:
  class iterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = ReportLine;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = ReportLine;

    iterator() = default;
    iterator(const ReportLines* lines, std::size_t at) : lines_(lines), at_(at) {}
    ReportLine operator*() const { return (*lines_)[at_]; }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

  private:
    const ReportLines* lines_ = nullptr;
    std::size_t at_ = 0;
  };

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  ReportLine operator[](std::size_t i) const;
  ReportLine back() const { return (*this)[records_.size() - 1]; }
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, records_.size()}; }

  const std::string& Text() const { return text_; }

private:
  friend class ReportBuilder;
  static constexpr uint32_t kNone = UINT32_MAX;

  struct Record {
    uint32_t start = 0;  // in text_
    uint32_t length = 0;
    uint32_t section = kNone;  // the line of the enclosing header
    uint32_t group = kNone;    // the line of the enclosing sub-header or drive block
    uint32_t labelLength = 0;
    uint32_t dataAt = 0;
    uint32_t errorAt = 0;
    LineKind kind = LineKind::Bare;
    uint8_t lineEndLength = 0;
    bool indented = false;
  };

  std::string text_;
  std::vector<Record> records_;
};

struct ReportDocument {
  ReportLines lines;

  const std::string& Text() const { return lines.Text(); }
};

// Lines end in CR LF or LF; a text without any LF ends them in CR (old Mac
// editors). Lines before the first header belong to a section with an empty
// name. Texts of 4 GiB or more are refused with std::length_error.
ReportDocument ParseReport(std::string text);

// Whether an unindented line opens an item's block in that section ("Drive
// C:" in [Drives]).
bool OpensBlock(std::string_view section, std::string_view line);

// Whether the document is a report at all: a "[General]" header with an
// "Application" line in its section.
bool IsReport(const ReportDocument& document);

// The document with only the sections whose names `keep` takes, each line as
// it was, the lines before the first header left out.
ReportDocument SelectSections(const ReportDocument& document,
                              const std::function<bool(std::string_view section)>& keep);

}  // namespace veyrant
