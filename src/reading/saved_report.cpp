#include "reading/saved_report.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "rules/encoding.h"
#include "rules/labels.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

constexpr int kMaxDepth = 64;  // deeper nesting is no report
constexpr std::array<std::string_view, 3> kSubHeaders = {labels::kMonths, labels::kDays,
                                                         labels::kHardDisk};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<uint32_t> Hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  uint32_t code = 0;
  for (std::size_t k = at; k < at + 4; ++k) {
    const int digit = HexValue(text[k]);
    if (digit < 0) return std::nullopt;
    code = code * 16 + static_cast<uint32_t>(digit);
  }
  return code;
}

std::optional<std::string> Unhex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexValue(hex[i]);
    const int low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// Reports edited by hand are read even where they are not strict JSON: a
// string may hold bytes that are not UTF-8 (kept as they are) and escapes
// of lone surrogates (U+FFFD each), and a number may be beyond a double
// (numbers are never read). The parser takes none of these, so they are
// first written in a form it takes. A byte that is not UTF-8 becomes the
// noncharacter U+FDD0 and its two hex digits; U+FDD0 itself is doubled.
constexpr std::string_view kMark = "\xEF\xB7\x90";
constexpr std::string_view kMarkEscape = "\\uFDD0";
constexpr uint32_t kMarkCode = 0xFDD0;

class StrictForm {
public:
  explicit StrictForm(std::string_view json) : json_(json) {}

  // Nothing when the text holds none of these forms: the parser's answer
  // stands.
  std::optional<std::string> Text() {
    out_.reserve(json_.size());
    for (std::size_t at = 0; at < json_.size();) at = inString_ ? InString(at) : Outside(at);
    if (!changed_) return std::nullopt;
    return std::move(out_);
  }

private:
  std::size_t Outside(std::size_t at) {
    const char c = json_[at];
    if (!IsDigit(c)) {
      inString_ = c == '"';
      out_ += c;
      return at + 1;
    }
    // A shorter run of digits of the same shape parses alike: "0" alone,
    // a leading zero, or any other run.
    std::size_t end = at;
    while (end < json_.size() && IsDigit(json_[end])) ++end;
    const std::string_view run = c != '0' ? "1" : end - at > 1 ? "00" : "0";
    changed_ = changed_ || run.size() != end - at;
    out_ += run;
    return end;
  }

  std::size_t InString(std::size_t at) {
    const char c = json_[at];
    if (c == '\\') return Escape(at);
    if (static_cast<unsigned char>(c) < 0x80) {
      inString_ = c != '"';
      out_ += c;
      return at + 1;
    }
    const std::size_t length = Utf8SequenceLength(json_, at);
    if (length == 0) {
      constexpr std::string_view kDigits = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      out_.append(kMarkEscape).append(1, kDigits[byte >> 4]).append(1, kDigits[byte & 0xF]);
      changed_ = true;
      return at + 1;
    }
    const std::string_view sequence = json_.substr(at, length);
    if (sequence == kMark) out_.append(kMarkEscape);
    out_.append(sequence);
    return at + length;
  }

  std::size_t Escape(std::size_t at) {
    const std::optional<uint32_t> code =
        json_.substr(at + 1).starts_with('u') ? Hex4(json_, at + 2) : std::nullopt;
    if (!code) {
      // Any other escape, good or bad, is the parser's to judge.
      const std::string_view escape = json_.substr(at, 2);
      out_.append(escape);
      return at + escape.size();
    }
    if (*code >= 0xD800 && *code <= 0xDBFF && json_.substr(at + 6).starts_with("\\u")) {
      const std::optional<uint32_t> low = Hex4(json_, at + 8);
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        out_.append(json_.substr(at, 12));
        return at + 12;
      }
    }
    if (*code >= 0xD800 && *code <= 0xDFFF) {
      out_.append("\\uFFFD");
      changed_ = true;
    } else {
      if (*code == kMarkCode) out_.append(kMarkEscape);
      out_.append(json_.substr(at, 6));
    }
    return at + 6;
  }

  std::string_view json_;
  std::string out_;
  bool inString_ = false;
  bool changed_ = false;
};

// A string of the strict form with its bytes and U+FDD0 restored.
std::string Unmarked(std::string text) {
  if (text.find(kMark) == std::string::npos) return text;
  std::string out;
  std::size_t at = 0;
  for (std::size_t mark = text.find(kMark); mark != std::string::npos;
       mark = text.find(kMark, at)) {
    out.append(text, at, mark - at);
    at = mark + kMark.size();
    if (std::string_view(text).substr(at).starts_with(kMark)) {
      out.append(kMark);
      at += kMark.size();
    } else {
      out += static_cast<char>(HexValue(text[at]) * 16 + HexValue(text[at + 1]));
      at += 2;
    }
  }
  return out.append(text, at);
}

// One line of the report as a JSON entry gives it.
struct Entry {
  std::optional<std::string> label, value, error, line, header, group, raw;
};

// Reads the JSON form straight into report text as the parser meets it,
// without building a tree, so a large document costs little more than its
// text. The document's own keys stand in any order; a key given twice
// counts its last value, except that sections and entries given twice are
// all read.
class ReportReader {
public:
  using Json = nlohmann::json;

  explicit ReportReader(bool marked) : marked_(marked) {}

  std::optional<std::string> Report(std::string_view json) {
    if (!Json::sax_parse(json.begin(), json.end(), this) || !sawSections_) return std::nullopt;
    return std::move(out_);
  }

  // The parser's events.
  bool null() { return Scalar(); }
  bool boolean(bool /*value*/) { return Scalar(); }
  bool number_integer(Json::number_integer_t /*value*/) { return Scalar(); }
  bool number_unsigned(Json::number_unsigned_t /*value*/) { return Scalar(); }
  bool number_float(Json::number_float_t /*value*/, const std::string& /*text*/) {
    return Scalar();
  }
  bool binary(Json::binary_t& /*value*/) { return false; }
  bool string(std::string& value);
  bool key(std::string& name);
  bool start_object(std::size_t /*size*/);
  bool end_object();
  bool start_array(std::size_t /*size*/);
  bool end_array();
  bool parse_error(std::size_t /*at*/, const std::string& /*token*/,
                   const Json::exception& /*error*/) {
    return false;
  }

private:
  // What a value stands for, by where it stands.
  enum class Role : uint8_t { kTop, kSections, kSection, kEntries, kEntry, kString, kSkip };

  // Every value counts the containers around it; deeper nesting is refused.
  bool Deep() const { return open_.size() > kMaxDepth; }

  bool Scalar() {
    if (Deep() || next_ != Role::kSkip) return false;
    Next();
    return true;
  }

  // The role of the next item of the container that is now open.
  void Next() {
    if (open_.empty()) return;
    switch (open_.back()) {
      case Role::kSections:
        next_ = Role::kSection;
        break;
      case Role::kEntries:
        next_ = Role::kEntry;
        break;
      default:
        next_ = Role::kSkip;  // in an object the next key decides
        break;
    }
  }

  bool EndSection();
  bool EndEntry();

  bool marked_;
  std::vector<Role> open_;
  Role next_ = Role::kTop;
  std::optional<std::string>* field_ = nullptr;  // the string a kString value goes to
  bool sawSections_ = false;
  std::string out_;
  std::optional<std::string> name_, raw_;  // of the section being read
  std::string lines_;                      // of the section being read
  std::string section_;                    // the section's name, once its "name" has come
  std::string block_;                      // the drive block whose lines stand indented under it
  Entry entry_;
};

bool ReportReader::string(std::string& value) {
  if (Deep()) return false;
  if (next_ == Role::kString) {
    *field_ = marked_ ? Unmarked(std::move(value)) : std::move(value);
    if (field_ == &name_) section_ = *name_;
  } else if (next_ != Role::kSkip) {
    return false;
  }
  Next();
  return true;
}

bool ReportReader::key(std::string& name) {
  next_ = Role::kSkip;
  switch (open_.back()) {
    case Role::kTop:
      if (name == "sections") next_ = Role::kSections;
      break;
    case Role::kSection:
      if (name == "entries") next_ = Role::kEntries;
      if (name == "name") field_ = &name_;
      if (name == "raw") field_ = &raw_;
      if (name == "name" || name == "raw") next_ = Role::kString;
      break;
    case Role::kEntry:
      for (auto [known, field] : {std::pair{"label", &entry_.label},
                                  {"value", &entry_.value},
                                  {"error", &entry_.error},
                                  {"line", &entry_.line},
                                  {"header", &entry_.header},
                                  {"group", &entry_.group},
                                  {"raw", &entry_.raw}}) {
        if (name == known) {
          field_ = field;
          next_ = Role::kString;
        }
      }
      break;
    default:
      break;
  }
  return true;
}

bool ReportReader::start_object(std::size_t /*size*/) {
  if (Deep()) return false;
  switch (next_) {
    case Role::kSection:
      name_.reset();
      raw_.reset();
      lines_.clear();
      section_.clear();
      block_.clear();
      break;
    case Role::kEntry:
      entry_ = Entry();
      break;
    case Role::kTop:
    case Role::kSkip:
      break;
    default:
      return false;
  }
  open_.push_back(next_);
  return true;
}

bool ReportReader::end_object() {
  const Role role = open_.back();
  open_.pop_back();
  Next();
  if (role == Role::kSection) return EndSection();
  if (role == Role::kEntry) return EndEntry();
  return true;
}

bool ReportReader::start_array(std::size_t /*size*/) {
  if (Deep()) return false;
  if (next_ != Role::kSections && next_ != Role::kEntries && next_ != Role::kSkip) return false;
  sawSections_ = sawSections_ || next_ == Role::kSections;
  open_.push_back(next_);
  Next();
  return true;
}

bool ReportReader::end_array() {
  open_.pop_back();
  Next();
  return true;
}

bool ReportReader::EndSection() {
  if (!name_) return false;
  std::optional<std::string> header = raw_ ? Unhex(*raw_) : std::nullopt;
  if (!header) header = name_->empty() ? std::string() : "[" + *name_ + "]";
  if (!out_.empty()) out_.append(kCrLf);
  if (!header->empty()) out_.append(*header).append(kCrLf);
  out_.append(lines_);
  return true;
}

bool ReportReader::EndEntry() {
  const Entry& e = entry_;
  std::string text;
  const bool inBlock = e.group && !block_.empty() && *e.group == block_;
  if (e.header) {
    const bool sub =
        std::find(kSubHeaders.begin(), kSubHeaders.end(), *e.header) != kSubHeaders.end();
    block_ = sub ? std::string() : *e.header;
    if (sub) lines_.append(kCrLf);
    text = sub ? "[" + *e.header + "]" : *e.header;
  } else if (e.error) {
    text =
        (inBlock ? "\t" : "") + (e.label ? *e.label + " = " : std::string()) + "Error " + *e.error;
  } else if (e.label && e.value) {
    text = (inBlock ? "\t" : "") + *e.label + " = " + *e.value;
  } else if (e.line) {
    // A line shaped like a drive's that is none stood indented.
    const bool driveShaped =
        section_ == labels::kDrives && e.line->starts_with("Drive ") && e.line->ends_with(':');
    text = (inBlock || driveShaped ? "\t" : "") + *e.line;
  } else {
    return false;
  }
  if (e.raw) {
    std::optional<std::string> bytes = Unhex(*e.raw);
    if (!bytes) return false;
    text = std::move(*bytes);
  }
  lines_.append(text).append(kCrLf);
  return true;
}

}  // namespace

std::optional<std::string> ReportTextFromJson(std::string_view json) {
  // A report is an object; the parser would also pass over a byte order mark.
  const std::size_t first = json.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || json[first] != '{') return std::nullopt;
  if (std::optional<std::string> text = ReportReader(false).Report(json)) return text;
  const std::optional<std::string> strict = StrictForm(json).Text();
  if (!strict) return std::nullopt;
  return ReportReader(true).Report(*strict);
}

std::optional<ReportDocument> ReadSavedReport(std::string bytes, const AnsiDecoder& fromAnsi) {
  const bool utf8 = std::string_view(bytes).starts_with(kUtf8Bom);
  if (utf8) bytes.erase(0, kUtf8Bom.size());
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  std::string text;
  if (first != bytes.npos && bytes[first] == '{') {
    std::optional<std::string> fromJson = ReportTextFromJson(bytes);
    if (!fromJson) return std::nullopt;
    text = std::move(*fromJson);
  } else {
    text = utf8 ? std::move(bytes) : fromAnsi(bytes);
    // The JSON form that an editor saved again in UTF-16.
    const std::size_t brace = text.find_first_not_of(" \t\r\n");
    if (!utf8 && brace != text.npos && text[brace] == '{') {
      std::optional<std::string> fromJson = ReportTextFromJson(text);
      if (!fromJson) return std::nullopt;
      text = std::move(*fromJson);
    }
  }
  ReportDocument document = ParseReport(std::move(text));
  if (!IsReport(document)) return std::nullopt;
  return document;
}

}  // namespace veyrant
