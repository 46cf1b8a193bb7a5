#include "reading/report_document.h"

#include <algorithm>
#include <stdexcept>

#include "rules/labels.h"
#include "run/sections.h"

namespace veyrant {

namespace {

constexpr std::string_view kLabelSeparator = " = ";
constexpr std::string_view kErrorWord = "Error ";
constexpr std::string_view kErrorPrefix = "Error Get_";

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// "Error Get_" and a collector's name, nothing else.
bool IsErrorText(std::string_view text) {
  if (!text.starts_with(kErrorPrefix) || text.size() == kErrorPrefix.size()) return false;
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(kErrorPrefix.size()), text.end(),
                     IsNameChar);
}

bool IsHeader(std::string_view text) {
  return text.size() > 2 && text.front() == '[' && text.back() == ']' &&
         text.find('=') == std::string_view::npos;
}

// The words that open an item's block in the section of that exact name.
const std::vector<std::string_view>* BlockWordsOf(std::string_view section) {
  for (const Section& row : ReportSections())
    if (row.name == section) return row.blockWords.empty() ? nullptr : &row.blockWords;
  return nullptr;
}

// The word of a line that opens an item's block ("Drive" of "Drive C:").
std::string_view BlockWord(const std::vector<std::string_view>* words, std::string_view line) {
  if (words == nullptr) return {};
  for (const std::string_view word : *words)
    if (line.size() >= word.size() + 2 && line.starts_with(word) && line[word.size()] == ' ' &&
        line.ends_with(':'))
      return word;
  return {};
}

std::string_view Inside(std::string_view header) { return header.substr(1, header.size() - 2); }

// What Classify decides about one line.
struct Shape {
  LineKind kind = LineKind::Bare;
  std::size_t labelLength = 0;
  std::size_t dataAt = 0;
  std::size_t errorAt = 0;
};

// A line that is neither blank nor a header, in its section and group.
Shape Classify(std::string_view text, bool indented, std::string_view section,
               std::string_view group, const std::vector<std::string_view>* blockWords) {
  const std::size_t bodyAt = indented ? 1 : 0;
  const std::string_view body = text.substr(bodyAt);
  Shape shape;
  shape.dataAt = text.size();
  if (IsErrorText(body)) {
    shape.kind = LineKind::Error;
    shape.errorAt = bodyAt;
    return shape;
  }
  if (!indented) {
    const std::string_view word = BlockWord(blockWords, body);
    if (!word.empty()) {
      shape.kind = LineKind::Block;
      shape.dataAt = bodyAt + word.size() + 1;
      return shape;
    }
  }
  // Sections and groups whose lines have no label, whatever they hold.
  if (section == labels::kEnvironment || section == labels::kPorts || group == labels::kMonths ||
      group == labels::kDays) {
    const std::size_t equals = section == labels::kEnvironment ? body.find('=') : body.npos;
    shape.dataAt = bodyAt + (equals == body.npos ? 0 : equals + 1);
    return shape;
  }
  std::size_t separator = body.find(kLabelSeparator);
  // A label whose empty value lost its trailing blank in an editor.
  if (separator == body.npos && body.ends_with(" =")) separator = body.size() - 2;
  if (separator == body.npos) {
    shape.dataAt = bodyAt;
    return shape;
  }
  shape.kind = LineKind::Value;
  shape.labelLength = separator;
  shape.dataAt = std::min(text.size(), bodyAt + separator + kLabelSeparator.size());
  const std::string_view data = text.substr(shape.dataAt);
  const std::string_view value = data.substr(std::min(data.size(), data.find_first_not_of(' ')));
  if (IsErrorText(value)) {
    shape.kind = LineKind::Error;
    shape.errorAt = text.size() - value.size();
    shape.dataAt = text.size();
  }
  return shape;
}

}  // namespace

bool OpensBlock(std::string_view section, std::string_view line) {
  return !BlockWord(BlockWordsOf(section), line).empty();
}

// Fills a document's records while it reads the text once.
class ReportBuilder {
public:
  explicit ReportBuilder(std::string text) {
    if (text.size() >= ReportLines::kNone) throw std::length_error("report text too large");
    lines_.text_ = std::move(text);
  }

  ReportLines Build() && {
    const std::string_view text = lines_.text_;
    // Lines end in LF, or in CR when the text has no LF at all.
    const char end = text.find('\n') == text.npos ? '\r' : '\n';
    lines_.records_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), end)) +
                            1);
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t found = text.find(end, start);
      std::size_t stop = found == text.npos ? text.size() : found;
      const std::size_t next = found == text.npos ? text.size() : found + 1;
      if (end == '\n' && found != text.npos && stop > start && text[stop - 1] == '\r') --stop;
      Add(start, stop - start, next - stop);
      start = next;
    }
    return std::move(lines_);
  }

private:
  using Record = ReportLines::Record;

  std::string_view TextOf(uint32_t line) const {
    const Record& r = lines_.records_[line];
    return std::string_view(lines_.text_).substr(r.start, r.length);
  }

  // A value with line breaks can put any line into the environment list;
  // only its closing empty line, or its error line, comes before the next
  // header.
  bool EndsEnvironment() const {
    if (lines_.records_.empty()) return true;
    const LineKind previous = lines_.records_.back().kind;
    return previous == LineKind::Blank || previous == LineKind::Error ||
           previous == LineKind::Section;
  }

  void Add(std::size_t start, std::size_t length, std::size_t lineEndLength) {
    const std::string_view text = std::string_view(lines_.text_).substr(start, length);
    const auto index = static_cast<uint32_t>(lines_.records_.size());
    Record r;
    r.start = static_cast<uint32_t>(start);
    r.length = static_cast<uint32_t>(length);
    r.lineEndLength = static_cast<uint8_t>(lineEndLength);
    r.dataAt = r.length;
    const std::string_view section = section_ == ReportLines::kNone ? "" : Inside(TextOf(section_));
    if (text.empty()) {
      r.kind = LineKind::Blank;
    } else if (IsHeader(text) && (section != labels::kEnvironment || EndsEnvironment())) {
      block_ = ReportLines::kNone;
      if (IsInnerHeader(Inside(text))) {
        r.kind = LineKind::SubHeader;
        subHeader_ = index;
      } else {
        r.kind = LineKind::Section;
        section_ = index;
        blockWords_ = BlockWordsOf(Inside(text));
        subHeader_ = ReportLines::kNone;
      }
    } else {
      // Only items' blocks indent their lines; elsewhere a leading TAB is
      // data (a port without a name, a month without its short name).
      r.indented = text.front() == '\t' && blockWords_ != nullptr;
      if (!r.indented) block_ = ReportLines::kNone;
      r.group = r.indented && block_ != ReportLines::kNone ? block_ : subHeader_;
      const Shape shape = Classify(text, r.indented, section, GroupName(r.group), blockWords_);
      r.kind = shape.kind;
      r.labelLength = static_cast<uint32_t>(shape.labelLength);
      r.dataAt = static_cast<uint32_t>(shape.dataAt);
      r.errorAt = static_cast<uint32_t>(shape.errorAt);
      if (r.kind == LineKind::Block) {
        block_ = index;
        r.group = ReportLines::kNone;
      }
    }
    r.section = section_;
    lines_.records_.push_back(r);
  }

  std::string_view GroupName(uint32_t line) const {
    if (line == ReportLines::kNone) return {};
    const Record& r = lines_.records_[line];
    const std::string_view text = TextOf(line);
    return r.kind == LineKind::SubHeader ? Inside(text) : text.substr(r.indented ? 1 : 0);
  }

  ReportLines lines_;
  uint32_t section_ = ReportLines::kNone;
  uint32_t subHeader_ = ReportLines::kNone;
  uint32_t block_ = ReportLines::kNone;
  const std::vector<std::string_view>* blockWords_ = nullptr;
};

ReportLine ReportLines::operator[](std::size_t i) const {
  const Record& r = records_[i];
  const std::string_view all = text_;
  ReportLine line;
  line.kind = r.kind;
  line.text = all.substr(r.start, r.length);
  line.lineEnd = all.substr(r.start + r.length, r.lineEndLength);
  if (r.section != kNone) {
    const Record& header = records_[r.section];
    line.section = all.substr(header.start + 1, header.length - 2);
  }
  if (r.group != kNone) {
    const Record& group = records_[r.group];
    line.group = group.kind == LineKind::SubHeader
                     ? all.substr(group.start + 1, group.length - 2)
                     : all.substr(group.start + (group.indented ? 1 : 0),
                                  group.length - (group.indented ? 1 : 0));
  }
  line.label = line.text.substr(r.indented ? 1 : 0, r.labelLength);
  line.indented = r.indented;
  line.dataAt = r.dataAt;
  line.errorAt = r.errorAt;
  return line;
}

std::string_view ReportLine::Body() const { return text.substr(indented ? 1 : 0); }

std::string_view ReportLine::Data() const { return text.substr(std::min(dataAt, text.size())); }

std::string_view ReportLine::Value() const {
  const std::string_view data = Data();
  return data.substr(std::min(data.size(), data.find_first_not_of(' ')));
}

std::string_view ReportLine::ErrorName() const {
  if (kind != LineKind::Error) return {};
  return text.substr(errorAt + kErrorWord.size());
}

ReportDocument ParseReport(std::string text) {
  return ReportDocument{ReportBuilder(std::move(text)).Build()};
}

bool IsReport(const ReportDocument& document) {
  for (const ReportLine& line : document.lines) {
    if (line.section != labels::kGeneral) continue;
    if (line.kind == LineKind::Value && line.label == labels::kApplication) return true;
  }
  return false;
}

ReportDocument SelectSections(const ReportDocument& document,
                              const std::function<bool(std::string_view section)>& keep) {
  std::string text;
  bool kept = false;
  for (const ReportLine& line : document.lines) {
    if (line.kind == LineKind::Section) kept = keep(line.section);
    if (!kept) continue;
    text.append(line.text).append(line.lineEnd);
  }
  return ParseReport(std::move(text));
}

}  // namespace veyrant
