/*
 * Writes a parsed report as JSON text, appending piece by piece to one string instead of building
 * a tree. ReportJson first collects the report's date and time pictures, then walks the lines
 * once, opening and closing sections and handing each remaining line to AppendEntry. AppendEntry
 * writes the fields for the line's kind, and AppendTyped adds a machine-readable field beside the
 * display text where the value can be read. Every string goes through AppendJsonString, whose
 * result tells the caller to keep the original bytes as hex in "raw". A value that cannot be read
 * costs only its typed field, since the readers return nothing rather than guess.
 */
#include "reading/json.h"

#include <cstdint>
#include <limits>

#include "rules/application.h"
#include "rules/encoding.h"
#include "rules/labels.h"
#include "rules/quantities.h"
#include "rules/text_rules.h"
#include "run/sections.h"

namespace veyrant {

namespace {

// Writes exactly `digits` hex digits, highest first: the shift starts at the top digit and falls
// by four bits, so 0x1b in four digits gives "001b". Bits above the asked width are dropped.
void AppendHex(std::string& out, unsigned value, int digits) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

std::string HexBytes(std::string_view bytes) {
  std::string hex;
  for (const char c : bytes) AppendHex(hex, static_cast<uint8_t>(c), 2);
  return hex;
}

// One JSON object written field by field; a field holding a byte that had
// to be replaced makes the object carry the line's bytes in "raw".
class JsonObject {
public:
  // The constructor writes the opening brace and End the closing one; there is no destructor to do
  // it, so End must be called once, last. Until then nothing else may write to `out`, which is
  // held by reference.
  explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }

  void Field(std::string_view name, std::string_view text) {
    Name(name);
    if (!AppendJsonString(out_, text)) lossy_ = true;
  }
  // The text goes out unquoted and unescaped, so it must already be valid JSON: a number, true or
  // false, or a string with its quotes.
  void Literal(std::string_view name, std::string_view json) {
    Name(name);
    out_ += json;
  }
  // Closes the object, adding "raw" when a field was not well-formed.
  void End(std::string_view rawBytes) {
    // "raw" can only come last, because whether it is needed is known once every field has been
    // written.
    if (lossy_) Literal("raw", "\"" + HexBytes(rawBytes) + "\"");
    out_ += '}';
  }

private:
  void Name(std::string_view name) {
    if (!first_) out_ += ", ";
    first_ = false;
    AppendJsonString(out_, name);
    out_ += ": ";
  }

  std::string& out_;
  bool first_ = true;
  bool lossy_ = false;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Plain decimal digits, as many as an int64 holds.
std::optional<int64_t> Digits(std::string_view text) {
  // Eighteen digits always fit, as the largest int64 has nineteen, so the loop below needs no
  // overflow check. Leading zeros count towards the limit.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t n = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// "24 100 Mb": the "### ##0" pattern's groups, in mebibytes.
std::optional<int64_t> Bytes(std::string_view value) {
  constexpr std::string_view kUnit = " Mb";
  if (!value.ends_with(kUnit)) return std::nullopt;
  value.remove_suffix(kUnit.size());
  std::string digits;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Drops a blank only between a digit and a further character. Any other blank, such as the
    // second of two in a row, stays in `digits` and makes Digits refuse the value. "24 100 Mb"
    // becomes "24100", which gives 25270681600 bytes.
    if (value[i] == ' ' && i > 0 && i + 1 < value.size() && IsDigit(value[i - 1])) continue;
    digits += value[i];
  }
  const std::optional<int64_t> megabytes = Digits(digits);
  constexpr int64_t kMebibyte = int64_t{1} << 20;
  // Checked before the multiplication, because signed overflow is undefined.
  if (!megabytes || *megabytes > std::numeric_limits<int64_t>::max() / kMebibyte)
    return std::nullopt;
  return *megabytes * kMebibyte;
}

std::optional<int64_t> Number(std::string_view value) {
  const bool negative = value.starts_with('-');
  // A lone "-" leaves an empty text, which Digits refuses, as it does a second sign.
  const std::optional<int64_t> n = Digits(value.substr(negative ? 1 : 0));
  if (!n) return std::nullopt;
  return negative ? -*n : *n;
}

// "52:14:07": hours, minutes and seconds of the time since reboot.
std::optional<int64_t> Seconds(std::string_view value) {
  const std::size_t first = value.find(':');
  // The size test comes first and keeps value[first + 3] in range. It also fixes minutes and
  // seconds at two digits each, while the hours may run past 23: "52:14:07" gives 187200 + 840 + 7
  // = 188047.
  if (first == value.npos || value.size() != first + 6 || value[first + 3] != ':')
    return std::nullopt;
  const auto hours = Digits(value.substr(0, first));
  const auto minutes = Digits(value.substr(first + 1, 2));
  const auto seconds = Digits(value.substr(first + 4, 2));
  if (!hours || !minutes || !seconds || *minutes > 59 || *seconds > 59) return std::nullopt;
  return *hours * 3600 + *minutes * 60 + *seconds;
}

std::string Padded(int value, std::size_t digits) {
  std::string text = std::to_string(value);
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  return text;
}

// What a date or time picture gives, field by field; -1 where it names none.
struct Clock {
  int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
  int yearDigits = 0;
  bool twelveHours = false;
  int afternoon = -1;  // from "t" or "tt": 0 before noon, 1 after
};

bool SameLetter(char a, char b) {
  // Folds ASCII letters only, so the result does not depend on the locale.
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  return upper(a) == upper(b);
}

// Reads `text` by a Windows date or time picture: d, M, y, H, h, m, s and
// t runs, quoted literals, and everything else taken as it stands.
std::optional<Clock> ReadByPicture(std::string_view text, std::string_view picture) {
  // `at` is the position in the text and `p` the one in the picture. `at` may pass the end of the
  // text only in a step that fails and returns, so the substr calls never start out of range.
  Clock clock;
  std::size_t at = 0;
  // One to `most` digits into `field`.
  const auto read = [&](int& field, std::size_t most) {
    std::size_t length = 0;
    while (length < most && at + length < text.size() && IsDigit(text[at + length])) ++length;
    // No digit at all gives an empty text, which Digits refuses, so a field needs at least one.
    // Fewer than `most` is accepted: "d" and "dd" both read "5" and "05".
    const std::optional<int64_t> n = Digits(text.substr(at, length));
    at += length;
    if (n) field = static_cast<int>(*n);
    return n.has_value();
  };
  for (std::size_t p = 0; p < picture.size();) {
    const char c = picture[p];
    if (c == '\'') {
      const std::size_t close = picture.find('\'', p + 1);
      // A quote that is never closed makes the whole picture unreadable.
      if (close == picture.npos) return std::nullopt;
      const std::string_view literal = picture.substr(p + 1, close - p - 1);
      if (text.substr(at, literal.size()) != literal) return std::nullopt;
      at += literal.size();
      p = close + 1;
      continue;
    }
    std::size_t run = 1;
    while (p + run < picture.size() && picture[p + run] == c) ++run;
    p += run;
    bool ok = true;
    switch (c) {
      case 'd':
        ok = run <= 2 && read(clock.day, 2);  // more: a day's name
        break;
      case 'M':
        ok = run <= 2 && read(clock.month, 2);  // more: a month's name
        break;
      case 'y':
        // "y" and "yy" take at most two digits, longer runs at most four. "2003" under "yy" reads
        // 20 and leaves "03", which then fails against the rest of the picture or the end check.
        clock.yearDigits = run > 2 ? 4 : 2;
        ok = read(clock.year, static_cast<std::size_t>(clock.yearDigits));
        break;
      case 'H':
      case 'h':
        clock.twelveHours = c == 'h';
        ok = read(clock.hour, 2);
        break;
      case 'm':
        ok = read(clock.minute, 2);
        break;
      case 's':
        ok = read(clock.second, 2);
        break;
      case 't': {
        // "A" or "AM", "P" or "PM": the designators a report does not name.
        const std::size_t length = run == 1 ? 1 : 2;
        // The length is tested first, so neither index can run past the text.
        ok = at + length <= text.size() &&
             (SameLetter(text[at], 'A') || SameLetter(text[at], 'P')) &&
             (length == 1 || SameLetter(text[at + 1], 'M'));
        if (ok) clock.afternoon = SameLetter(text[at], 'P') ? 1 : 0;
        at += length;
        break;
      }
      case 'g':
        ok = false;  // an era
        break;
      default:
        // A separator repeated in the picture must be repeated as often in the text.
        for (std::size_t k = 0; k < run && ok; ++k, ++at) ok = at < text.size() && text[at] == c;
        break;
    }
    if (!ok) return std::nullopt;
  }
  // Text left over after the picture is a mismatch too. With an empty picture, as when the report
  // has no format line, this refuses every text that is not empty.
  if (at != text.size()) return std::nullopt;
  return clock;
}

int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // `month` must be 1 to 12, since it indexes the table; IsoDate checks that before it calls.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The lines of one report that other lines are read by.
struct Pictures {
  // Both are views into the document's text, so they must not outlive it; empty when the report
  // lacks the line.
  std::string_view date;
  std::string_view time;
};

Pictures PicturesOf(const ReportDocument& document) {
  // A separate pass over the whole document, so a date can be read even if its format line stands
  // further down. If a line is repeated, the last one counts.
  Pictures pictures;
  for (const ReportLine& line : document.lines) {
    if (line.kind != LineKind::Value || line.section != labels::kRegionLocale) continue;
    if (line.label == labels::kDateFormat) pictures.date = line.Value();
    if (line.label == labels::kTimeFormat) pictures.time = line.Value();
  }
  return pictures;
}

void AppendTyped(JsonObject& entry, const ReportLine& line, const Pictures& pictures) {
  const std::string_view value = line.Value();
  const auto integer = [&](std::string_view name, std::optional<int64_t> n) {
    // Nothing read means no field at all, not a null; the "value" field still holds the text.
    if (n) entry.Literal(name, std::to_string(*n));
  };
  const auto text = [&](std::string_view name, const std::optional<std::string>& t) {
    if (t) entry.Field(name, *t);
  };
  switch (KindOfValue(line.section, line.label)) {
    case ValueKind::Megabytes:
      integer("bytes", Bytes(value));
      break;
    case ValueKind::Number:
      integer("number", Number(value));
      break;
    case ValueKind::Percent:
      // Digits takes no sign, so a negative percentage gets no typed field.
      if (value.ends_with('%')) integer("percent", Digits(value.substr(0, value.size() - 1)));
      break;
    case ValueKind::YesNo:
      if (value == "Yes" || value == "No")
        entry.Literal("boolean", value == "Yes" ? "true" : "false");
      break;
    case ValueKind::Date:
      text("date", IsoDate(value, pictures.date));
      break;
    case ValueKind::Time:
      text("time", IsoTime(value, pictures.time));
      break;
    case ValueKind::Duration:
      integer("seconds", Seconds(value));
      break;
    case ValueKind::Size:
      // The bound keeps the cast to int64_t from changing the number; a larger size is left out.
      if (const auto bytes = SizeBytes(value); bytes && *bytes <= INT64_MAX)
        integer("bytes", static_cast<int64_t>(*bytes));
      break;
    case ValueKind::Cache:
      if (const auto cache = ParseCacheText(value); cache && cache->bytes <= INT64_MAX) {
        integer("bytes", static_cast<int64_t>(cache->bytes));
        integer("instances", cache->instances);
      }
      break;
    case ValueKind::Quantity:
      if (const auto quantity = ParseQuantity(value)) {
        // The number as the report writes it, so no digit changes on the way.
        entry.Literal("number", std::string_view(value).substr(0, value.find(' ')));
        entry.Field("unit", quantity->unit);
      }
      break;
    case ValueKind::Text:
      break;
  }
}

void AppendEntry(std::string& out, const ReportLine& line, const Pictures& pictures) {
  JsonObject entry(out);
  switch (line.kind) {
    case LineKind::SubHeader:
      // Cuts off the brackets, which a sub-header line is expected to have at both ends.
      entry.Field("header", std::string_view(line.text).substr(1, line.text.size() - 2));
      break;
    case LineKind::Block:
      entry.Field("header", line.Body());
      break;
    case LineKind::Value:
      entry.Field("label", line.label);
      entry.Field("value", line.Value());
      AppendTyped(entry, line, pictures);
      break;
    case LineKind::Error:
      if (!line.label.empty()) entry.Field("label", line.label);
      entry.Field("error", line.ErrorName());
      break;
    // ReportJson skips blank lines and handles section headers itself, so from there only Bare
    // lines arrive here.
    case LineKind::Bare:
    case LineKind::Blank:
    case LineKind::Section: {
      const std::string_view body = line.Body();
      entry.Field("line", body);
      // A variable's name runs to the first "=" after its first character,
      // as Windows reads "=C:=C:\".
      const std::size_t equals = body.empty() ? body.npos : body.find('=', 1);
      if (line.section == labels::kEnvironment && equals != body.npos) {
        entry.Field("name", body.substr(0, equals));
        entry.Field("value", body.substr(equals + 1));
      }
      break;
    }
  }
  if (!line.group.empty()) entry.Field("group", line.group);
  // Passes the whole line, leading TAB included, so "raw" holds more than the field that had the
  // bad byte.
  entry.End(line.text);
}

}  // namespace

bool AppendJsonString(std::string& out, std::string_view text) {
  bool wellFormed = true;
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    // A length of 0 marks a byte that starts no well-formed sequence. Only that byte is replaced
    // and reading resumes at the next, so three stray bytes give three replacement characters.
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      out += kReplacement;
      wellFormed = false;
      ++i;
      continue;
    }
    const auto c = static_cast<uint8_t>(text[i]);
    const bool c1 = IsC1Control(text.substr(i, length));
    if (c == '"' || c == '\\') {
      out += '\\';
      out += text[i];
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F || c1) {
      out += "\\u";
      AppendHex(out, c1 ? static_cast<uint8_t>(text[i + 1]) : c, 4);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  out += '"';
  return wellFormed;
}

std::optional<std::string> IsoDate(std::string_view text, std::string_view picture) {
  const std::optional<Clock> c = ReadByPicture(text, picture);
  // A field the picture does not name is still -1 and fails here, so a picture with only day and
  // month gives no date. The month must be checked before DaysInMonth uses it.
  if (!c || c->year < 0 || c->month < 1 || c->month > 12 || c->day < 1) return std::nullopt;
  // Two digits: the century of 1950 to 2049.
  const int year = c->yearDigits == 4 ? c->year : c->year + (c->year < 50 ? 2000 : 1900);
  if (c->day > DaysInMonth(year, c->month)) return std::nullopt;
  return Padded(year, 4) + "-" + Padded(c->month, 2) + "-" + Padded(c->day, 2);
}

std::optional<std::string> IsoTime(std::string_view text, std::string_view picture) {
  const std::optional<Clock> c = ReadByPicture(text, picture);
  // Hour and minute are required. Seconds are optional: -1 passes this test and is left out of the
  // result below.
  if (!c || c->hour < 0 || c->minute < 0 || c->minute > 59 || c->second > 59) return std::nullopt;
  int hour = c->hour;
  if (c->twelveHours) {
    // Without its AM or PM a twelve-hour clock tells two times.
    if (c->afternoon < 0 || hour < 1 || hour > 12) return std::nullopt;
    // The remainder turns 12 into 0, so 12 AM gives 00 and 12 PM gives 12, while 2 PM gives 14.
    hour = hour % 12 + (c->afternoon == 1 ? 12 : 0);
  } else if (c->afternoon == 1 && hour < 12) {
    // A 24-hour picture may carry a designator as well; only an hour below 12 is moved, so "14"
    // with PM stays 14.
    hour += 12;
  }
  if (hour > 23) return std::nullopt;
  std::string iso = Padded(hour, 2) + ":" + Padded(c->minute, 2);
  if (c->second >= 0) iso += ":" + Padded(c->second, 2);
  return iso;
}

std::string ReportJson(const ReportDocument& document, bool redacted,
                       std::span<const std::string> chosen) {
  const Pictures pictures = PicturesOf(document);
  std::string out = "{\n  \"schemaVersion\": " + PlainDecimal(kReportSchemaVersion) + ",\n";
  out += "  \"application\": ";
  {
    JsonObject application(out);
    application.Field("name", kApplication.title);
    application.Field("version", VersionNumber());
    application.End({});
  }
  out += ",\n  \"redacted\": ";
  // Only records what the caller says; no value is replaced here. `chosen` below is likewise just
  // listed and filters nothing.
  out += redacted ? "true" : "false";
  if (!chosen.empty()) {
    out += ",\n  \"chosenSections\": [";
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      if (i > 0) out += ", ";
      AppendJsonString(out, chosen[i]);
    }
    out += ']';
  }
  out += ",\n  \"sections\": [";

  bool inSection = false;
  bool firstEntry = true;
  const auto closeSection = [&] {
    // Does nothing before the first section. A section without entries closes on its own line as
    // "[]}".
    if (inSection) out += firstEntry ? "]}" : "\n    ]}";
  };
  const auto openSection = [&](std::string_view name, std::string_view rawBytes) {
    closeSection();
    // `inSection` still describes the state before this section, which decides the comma; it is
    // set only afterwards and never goes back to false.
    out += inSection ? ",\n    {\"name\": " : "\n    {\"name\": ";
    // This object is not written through JsonObject, so it adds its own "raw" when the name had a
    // byte replaced.
    if (!AppendJsonString(out, name)) out += ", \"raw\": \"" + HexBytes(rawBytes) + "\"";
    out += ", \"entries\": [";
    inSection = true;
    firstEntry = true;
  };
  for (const ReportLine& line : document.lines) {
    if (line.kind == LineKind::Blank) continue;
    if (line.kind == LineKind::Section) {
      openSection(std::string_view(line.text).substr(1, line.text.size() - 2), line.text);
      continue;
    }
    // Lines before the first header need a section to stand in, so one with an empty name is
    // opened for them.
    if (!inSection) openSection("", {});
    out += firstEntry ? "\n      " : ",\n      ";
    firstEntry = false;
    AppendEntry(out, line, pictures);
  }
  closeSection();
  // Without any section the array is still open on its first line and closes there as "[]".
  out += inSection ? "\n  ]\n}\n" : "]\n}\n";
  return out;
}

}  // namespace veyrant
