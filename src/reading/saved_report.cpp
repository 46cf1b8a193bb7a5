/*
 * Turns the bytes of a saved report, in its text form or its JSON form, into a parsed document. A
 * leading brace selects the JSON path, where a one-pass reader rebuilds the report text, so both
 * forms meet in the same parser. When the bytes are not UTF-8 and a code page decoder is given,
 * the first parse serves to find the report's own Language ID; the kept bytes are then decoded
 * again in that language's code page and parsed a second time. Whatever fails in that second
 * reading leaves the first result standing. The last functions tell the user, as a note or as
 * JSON, which code page was chosen.
 */
#include "reading/saved_report.h"

#include <algorithm>
#include <cstdint>

#include "reading/json.h"
#include "rules/encoding.h"
#include "rules/labels.h"
#include "rules/text_rules.h"
#include "run/sections.h"

namespace veyrant {

namespace {

// The outermost object has depth 0, so depth 64 is still read and a value at 65 fails the whole
// reading.
constexpr int kMaxDepth = 64;  // deeper nesting is no report and would only eat the stack

// Gives -1 for a character that is no hex digit; callers test for a negative value before they
// combine digits.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One line of the report as a JSON entry gives it.
struct Entry {
  // An absent field differs from an empty one: "value": "" still makes a "label = " line, while a
  // missing value does not.
  std::optional<std::string> label, value, error, line, header, group, raw;
};

// Reads the JSON form straight into report text, without building a tree,
// so a large document costs little more than its text.
class JsonReader {
public:
  explicit JsonReader(std::string_view json) : json_(json) {}

  // Gives nothing unless the whole input is one object with a "sections" member and only blanks
  // after it. The result is moved out of out_, so a reader serves for one call.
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
  // Members may come in any order, so the entry lines gather in a local string and follow the
  // header once the object is closed. A section without a name fails the document.
  bool Section() {
    std::optional<std::string> name, raw;
    std::string lines;
    block_.clear();
    section_.clear();
    const bool ok = Object(2, [&](const std::string& key) {
      if (key == "name") {
        if (!String(name)) return false;
        // Set at once rather than after the object, because entries read later in this same object
        // consult it for their indent.
        section_ = *name;
        return true;
      }
      if (key == "raw") return String(raw);
      if (key == "entries") return Array(3, [&] { return EntryLine(lines); });
      return Skip(3);
    });
    if (!ok || !name) return false;
    // "raw" holds the header's own bytes in hex and wins over the name; if it is no valid hex, the
    // header is made from the name. An empty header writes no line at all.
    std::optional<std::string> header = raw ? Unhex(*raw) : std::nullopt;
    if (!header) header = name->empty() ? std::string() : "[" + *name + "]";
    // A blank line parts this section from the one before; the first has none.
    if (!out_.empty()) out_.append(kCrLf);
    if (!header->empty()) out_.append(*header).append(kCrLf);
    out_.append(lines);
    return true;
  }

  // Appends one report line. The first form that fits decides: header, then error, then label with
  // value, then plain line; an entry with none of these fails the document, even if it has "raw".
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
    // A line stands indented when its group repeats the header that opened the current block, so
    // block_ must be updated in entry order.
    const bool inBlock = e.group && !block_.empty() && *e.group == block_;
    if (e.header) {
      // An inner header closes the open block and gets a blank line and brackets; another header
      // opens a block of its own and is written as it stands.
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
      // A line shaped like an item's that is none stood indented.
      text = (inBlock || OpensBlock(section_, *e.line) ? "\t" : "") + *e.line;
    } else {
      return false;
    }
    // The original bytes replace the text built above, tab included. This comes last so that a
    // header with "raw" has still updated block_.
    if (e.raw) {
      std::optional<std::string> bytes = Unhex(*e.raw);
      if (!bytes) return false;
      text = std::move(*bytes);
    }
    lines.append(text).append(kCrLf);
    return true;
  }

  // Two digits make a byte: "4a6F" gives 4 * 16 + 10 = 74 and 6 * 16 + 15 = 111, which is "Jo". An
  // odd length or a character that is no hex digit gives nothing; empty input gives an empty
  // string.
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

  // Steps over blanks first, and they stay consumed even when c is not there. A string's content
  // must therefore not be read through it.
  bool Take(char c) {
    Blanks();
    if (at_ >= json_.size() || json_[at_] != c) return false;
    ++at_;
    return true;
  }

  // Calls member with the cursor behind the colon; member must consume the value and return false
  // to stop. A comma before the closing brace fails, since a key has to follow it. Repeated keys
  // are passed on as they come.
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

  // item must consume one element. After a comma another is required, so "[1,]" fails.
  template <typename Item>
  bool Array(int depth, Item item) {
    if (depth > kMaxDepth || !Take('[')) return false;
    if (Take(']')) return true;
    do {
      if (!item()) return false;
    } while (Take(','));
    return Take(']');
  }

  // Checks a value's syntax while dropping it, so a member this reader does not know cannot hide
  // broken JSON.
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
    // A prefix is enough here: in "truex" the "x" is left over, and the caller fails when it looks
    // for a comma or a closing bracket.
    for (const std::string_view word : {"true", "false", "null"}) {
      if (json_.substr(at_).starts_with(word)) {
        at_ += word.size();
        return true;
      }
    }
    return Number();
  }

  // Follows the JSON grammar: a leading 0 stands alone, so "01" leaves the "1" behind for the
  // caller to stumble on, and a point or an exponent needs digits after it.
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

  // The cursor may have moved when this fails, so a caller that wants to go on must restore it.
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

  // Fills out only at the closing quote; an unfinished string leaves it as it was.
  bool String(std::optional<std::string>& out) {
    if (!Take('"')) return false;
    std::string text;
    while (at_ < json_.size()) {
      const char c = json_[at_++];
      if (c == '"') {
        out = std::move(text);
        return true;
      }
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
      // letters would be refused as control characters.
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
    // The two strings run in parallel: "n" is at index 5 in the first, and the line feed at index
    // 5 in the second.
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
        // What follows is no low surrogate, so the cursor goes back and the next escape is read on
        // its own; the high one becomes the replacement character.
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
  std::optional<SavedReport> saved = ReadSavedReport(std::move(bytes), fromAnsi, nullptr);
  if (!saved) return std::nullopt;
  return std::move(saved->document);
}

namespace {

// Whether a report that names its system says Windows, and its Language ID.
std::optional<uint32_t> WindowsLanguage(const ReportDocument& document) {
  bool windows = false;
  std::optional<uint32_t> language;
  for (const ReportLine& line : document.lines) {
    if (line.kind != LineKind::Value) continue;
    if (line.section == labels::kSystem && line.label == labels::kOperatingSystem) {
      const std::string_view name = line.Value();
      windows = name.find("Windows") != name.npos || name.find("Microsoft") != name.npos;
    } else if (line.section == labels::kRegionLocale && line.label == labels::kLanguageId) {
      const std::string_view digits = line.Value();
      // Five digits at most keep the conversion within range, so std::stoul cannot throw. Other
      // text is passed over, and an earlier ID stays.
      if (digits.empty() || digits.size() > 5 ||
          digits.find_first_not_of("0123456789") != digits.npos)
        continue;
      language = static_cast<uint32_t>(std::stoul(std::string(digits)));
    }
  }
  // Decided after the loop, so the two lines may come in either order.
  if (!windows) return std::nullopt;
  return language;
}

}  // namespace

std::optional<SavedReport> ReadSavedReport(std::string bytes, const AnsiDecoder& fromAnsi,
                                           const CodePageDecoder& fromCodePage) {
  const bool utf8 = std::string_view(bytes).starts_with(kUtf8Bom);
  if (utf8) bytes.erase(0, kUtf8Bom.size());
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  std::string text;
  // Kept for a second reading: bytes that are text in some code page only.
  // The JSON of such a report gives them back from its "raw" fields.
  std::string ansiBytes;
  if (first != bytes.npos && bytes[first] == '{') {
    std::optional<std::string> fromJson = ReportTextFromJson(bytes);
    if (!fromJson) return std::nullopt;
    text = std::move(*fromJson);
    // Hex fields can bring back bytes that are no UTF-8. They are copied because the parser takes
    // the text itself.
    if (fromCodePage && !IsUtf8(text)) ansiBytes = text;
    std::string().swap(bytes);
  } else {
    const std::string_view view = bytes;
    // Bytes with a UTF-16 mark or valid UTF-8 need no second reading.
    if (!utf8 && fromCodePage && !view.starts_with(kUtf16LeBom) && !view.starts_with(kUtf16BeBom) &&
        !IsUtf8(view))
      ansiBytes = bytes;
    text = utf8 ? std::move(bytes) : fromAnsi(bytes);
    std::string().swap(bytes);  // a large report is not held twice while it is parsed
    // The JSON form that an editor saved again in UTF-16.
    const std::size_t brace = text.find_first_not_of(" \t\r\n");
    // The first brace test missed this one because the raw bytes did not begin with it; UTF-8 with
    // a mark was already settled there.
    if (!utf8 && brace != text.npos && text[brace] == '{') {
      std::optional<std::string> fromJson = ReportTextFromJson(text);
      if (!fromJson) return std::nullopt;
      text = std::move(*fromJson);
      // These would be the bytes of the JSON, not of the report text inside it.
      ansiBytes.clear();
    }
  }
  SavedReport saved{ParseReport(std::move(text))};
  if (!IsReport(saved.document)) return std::nullopt;
  if (ansiBytes.empty()) return saved;
  const std::optional<uint32_t> language = WindowsLanguage(saved.document);
  const std::optional<uint32_t> codePage =
      language ? AnsiCodePageOfLanguage(*language) : std::nullopt;
  if (!codePage) return saved;
  std::optional<std::string> decoded = fromCodePage(*codePage, ansiBytes);
  // The same text again means the first decoding was right, so no code page is reported.
  if (!decoded || *decoded == saved.document.Text()) return saved;
  ReportDocument document = ParseReport(std::move(*decoded));
  if (!IsReport(document)) return saved;
  return SavedReport{std::move(document), *codePage, *language};
}

// The low 10 bits name the language and the bits above them the variant: 0x0404 gives 0x04 and 1,
// so 950, while 0x0804 gives 0x04 and 2, so 936.
std::optional<uint32_t> AnsiCodePageOfLanguage(uint32_t languageId) {
  const uint32_t primary = languageId & 0x3FF;
  const uint32_t sub = languageId >> 10;
  switch (primary) {
    case 0x04:  // Chinese: Taiwan, Hong Kong and Macao write Traditional
      return sub == 0x01 || sub == 0x03 || sub == 0x05 ? 950 : 936;
    case 0x1A:  // Croatian, Serbian and Bosnian, in Latin or Cyrillic letters
      // The listed variants are the Cyrillic ones: 0x0C1A has variant 3 and gives 1251, 0x041A has
      // variant 1 and gives 1250.
      return sub == 0x03 || sub == 0x07 || sub == 0x08 || sub == 0x0A || sub == 0x0C ? 1251 : 1250;
    case 0x2C:  // Azerbaijani
    case 0x43:  // Uzbek
      return sub == 0x02 ? 1251 : 1254;
    default:
      break;
  }
  struct Language {
    uint32_t primary;
    uint32_t codePage;
  };
  // Languages whose code page depends on the variant are settled in the switch and must stay
  // there; an entry here would not be reached.
  static constexpr Language kLanguages[] = {
      {0x01, 1256}, {0x02, 1251}, {0x03, 1252}, {0x05, 1250}, {0x06, 1252}, {0x07, 1252},
      {0x08, 1253}, {0x09, 1252}, {0x0A, 1252}, {0x0B, 1252}, {0x0C, 1252}, {0x0D, 1255},
      {0x0E, 1250}, {0x0F, 1252}, {0x10, 1252}, {0x11, 932},  {0x12, 949},  {0x13, 1252},
      {0x14, 1252}, {0x15, 1250}, {0x16, 1252}, {0x17, 1252}, {0x18, 1250}, {0x19, 1251},
      {0x1B, 1250}, {0x1C, 1250}, {0x1D, 1252}, {0x1E, 874},  {0x1F, 1254}, {0x20, 1256},
      {0x21, 1252}, {0x22, 1251}, {0x23, 1251}, {0x24, 1250}, {0x25, 1257}, {0x26, 1257},
      {0x27, 1257}, {0x28, 1251}, {0x29, 1256}, {0x2A, 1258}, {0x2D, 1252}, {0x2E, 1252},
      {0x2F, 1251}, {0x36, 1252}, {0x38, 1252}, {0x3E, 1252}, {0x3F, 1251}, {0x40, 1251},
      {0x41, 1252}, {0x42, 1250}, {0x44, 1251}, {0x50, 1251}, {0x56, 1252}, {0x62, 1252},
      {0x6E, 1252}, {0x7F, 1252}, {0x8C, 1256}, {0x92, 1256},
  };
  for (const Language& language : kLanguages)
    if (language.primary == primary) return language.codePage;
  // An unlisted language gives nothing, and the reader then keeps its first decoding.
  return std::nullopt;
}

std::string DecodedNote(const DecodedFile& decoded) {
  return "# \"" + decoded.file + "\": a Windows report, read in code page " +
         std::to_string(decoded.codePage) + " (its Language ID " +
         std::to_string(decoded.languageId) + ")";
}

// Starts with a comma and leaves the outer object open, so the caller must already have written a
// member and must close the object itself. An empty list adds nothing, not even the key.
void AppendDecodedJson(std::string& out, std::span<const DecodedFile> decoded) {
  if (decoded.empty()) return;
  out += ",\n  \"decoded\": [";
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    out += i > 0 ? ", {\"file\": " : "{\"file\": ";
    AppendJsonString(out, decoded[i].file);
    out += ", \"codePage\": " + std::to_string(decoded[i].codePage) +
           ", \"languageId\": " + std::to_string(decoded[i].languageId) + "}";
  }
  out += ']';
}

}  // namespace veyrant
