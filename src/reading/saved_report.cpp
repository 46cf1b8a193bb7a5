#include "reading/saved_report.h"

#include <algorithm>
#include <cstdint>

#include "rules/encoding.h"
#include "rules/labels.h"
#include "rules/text_rules.h"
#include "run/sections.h"

namespace veyrant {

namespace {

constexpr int kMaxDepth = 64;  // deeper nesting is no report and would only eat the stack

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One line of the report as a JSON entry gives it.
struct Entry {
  std::optional<std::string> label, value, error, line, header, group, raw;
};

// Reads the JSON form straight into report text, without building a tree,
// so a large document costs little more than its text.
class JsonReader {
public:
  explicit JsonReader(std::string_view json) : json_(json) {}

  std::optional<std::string> Report() {
    bool sawSections = false;
    const bool ok = Object(0, [&](const std::string& key) {
      if (key != "sections") return Skip(1);
      sawSections = true;
      return Array(1, [&] { return Section(); });
    });
    Blanks();
    if (!ok || !sawSections || at_ != json_.size()) return std::nullopt;
    return std::move(out_);
  }

private:
  bool Section() {
    std::optional<std::string> name, raw;
    std::string lines;
    block_.clear();
    section_.clear();
    const bool ok = Object(2, [&](const std::string& key) {
      if (key == "name") {
        if (!String(name)) return false;
        section_ = *name;
        return true;
      }
      if (key == "raw") return String(raw);
      if (key == "entries") return Array(3, [&] { return EntryLine(lines); });
      return Skip(3);
    });
    if (!ok || !name) return false;
    std::optional<std::string> header = raw ? Unhex(*raw) : std::nullopt;
    if (!header) header = name->empty() ? std::string() : "[" + *name + "]";
    if (!out_.empty()) out_.append(kCrLf);
    if (!header->empty()) out_.append(*header).append(kCrLf);
    out_.append(lines);
    return true;
  }

  bool EntryLine(std::string& lines) {
    Entry e;
    const bool ok = Object(4, [&](const std::string& key) {
      for (auto [name, field] : {std::pair{"label", &e.label},
                                 {"value", &e.value},
                                 {"error", &e.error},
                                 {"line", &e.line},
                                 {"header", &e.header},
                                 {"group", &e.group},
                                 {"raw", &e.raw}})
        if (key == name) return String(*field);
      return Skip(5);
    });
    if (!ok) return false;
    std::string text;
    const bool inBlock = e.group && !block_.empty() && *e.group == block_;
    if (e.header) {
      const bool sub = IsInnerHeader(*e.header);
      block_ = sub ? std::string() : *e.header;
      if (sub) lines.append(kCrLf);
      text = sub ? "[" + *e.header + "]" : *e.header;
    } else if (e.error) {
      text = (inBlock ? "\t" : "") + (e.label ? *e.label + " = " : std::string()) + "Error " +
             *e.error;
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
    lines.append(text).append(kCrLf);
    return true;
  }

  static std::optional<std::string> Unhex(std::string_view hex) {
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

  void Blanks() {
    while (at_ < json_.size() &&
           (json_[at_] == ' ' || json_[at_] == '\t' || json_[at_] == '\n' || json_[at_] == '\r'))
      ++at_;
  }

  bool Take(char c) {
    Blanks();
    if (at_ >= json_.size() || json_[at_] != c) return false;
    ++at_;
    return true;
  }

  template <typename Member>
  bool Object(int depth, Member member) {
    if (depth > kMaxDepth || !Take('{')) return false;
    if (Take('}')) return true;
    do {
      std::optional<std::string> key;
      if (!String(key) || !Take(':') || !member(*key)) return false;
    } while (Take(','));
    return Take('}');
  }

  template <typename Item>
  bool Array(int depth, Item item) {
    if (depth > kMaxDepth || !Take('[')) return false;
    if (Take(']')) return true;
    do {
      if (!item()) return false;
    } while (Take(','));
    return Take(']');
  }

  bool Skip(int depth) {
    if (depth > kMaxDepth) return false;
    Blanks();
    if (at_ >= json_.size()) return false;
    const char c = json_[at_];
    if (c == '{') return Object(depth, [&](const std::string&) { return Skip(depth + 1); });
    if (c == '[') return Array(depth, [&] { return Skip(depth + 1); });
    if (c == '"') {
      std::optional<std::string> ignored;
      return String(ignored);
    }
    for (const std::string_view word : {"true", "false", "null"}) {
      if (json_.substr(at_).starts_with(word)) {
        at_ += word.size();
        return true;
      }
    }
    return Number();
  }

  bool Number() {
    const std::size_t start = at_;
    const auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < json_.size() && json_[at_] >= '0' && json_[at_] <= '9') ++at_;
      return at_ > from;
    };
    if (at_ < json_.size() && json_[at_] == '-') ++at_;
    if (at_ < json_.size() && json_[at_] == '0') {
      ++at_;
    } else if (!digits()) {
      return false;
    }
    if (at_ < json_.size() && json_[at_] == '.') {
      ++at_;
      if (!digits()) return false;
    }
    if (at_ < json_.size() && (json_[at_] == 'e' || json_[at_] == 'E')) {
      ++at_;
      if (at_ < json_.size() && (json_[at_] == '+' || json_[at_] == '-')) ++at_;
      if (!digits()) return false;
    }
    return at_ > start;
  }

  bool Hex4(uint32_t& code) {
    if (at_ + 4 > json_.size()) return false;
    code = 0;
    for (int k = 0; k < 4; ++k) {
      const int digit = HexValue(json_[at_++]);
      if (digit < 0) return false;
      code = code * 16 + static_cast<uint32_t>(digit);
    }
    return true;
  }

  bool String(std::optional<std::string>& out) {
    if (!Take('"')) return false;
    std::string text;
    while (at_ < json_.size()) {
      const char c = json_[at_++];
      if (c == '"') {
        out = std::move(text);
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        text += c;
      } else if (!Escape(text)) {
        return false;
      }
    }
    return false;
  }

  // The escape after a backslash, onto text; false when there is none.
  bool Escape(std::string& text) {
    if (at_ >= json_.size()) return false;
    const char escape = json_[at_++];
    if (escape == 'u') return UnicodeEscape(text);
    constexpr std::string_view kEscapes = "\"\\/bfnrt";
    constexpr std::string_view kMeanings = "\"\\/\b\f\n\r\t";
    const std::size_t which = kEscapes.find(escape);
    if (which == std::string_view::npos) return false;
    text += kMeanings[which];
    return true;
  }

  // \uXXXX, a surrogate pair as one; a lone surrogate is U+FFFD.
  bool UnicodeEscape(std::string& text) {
    uint32_t code = 0;
    if (!Hex4(code)) return false;
    if (IsHighSurrogate(code) && json_.substr(at_).starts_with("\\u")) {
      const std::size_t back = at_;
      at_ += 2;
      uint32_t low = 0;
      if (Hex4(low) && IsLowSurrogate(low)) {
        code = CodePointOfSurrogates(code, low);
      } else {
        at_ = back;
      }
    }
    if (IsHighSurrogate(code) || IsLowSurrogate(code)) {
      text.append(kReplacement);
    } else {
      AppendUtf8(text, code);
    }
    return true;
  }

  std::string_view json_;
  std::size_t at_ = 0;
  std::string out_;
  std::string section_;  // the section being read, when its name came first
  std::string block_;    // the drive block whose lines stand indented under it
};

}  // namespace

std::optional<std::string> ReportTextFromJson(std::string_view json) {
  return JsonReader(json).Report();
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
    std::string().swap(bytes);
  } else {
    text = utf8 ? std::move(bytes) : fromAnsi(bytes);
    std::string().swap(bytes);  // a large report is not held twice while it is parsed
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
