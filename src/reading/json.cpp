#include "reading/json.h"

#include <cstdint>

#include "rules/application.h"
#include "rules/encoding.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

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
  explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }

  void Field(std::string_view name, std::string_view text) {
    Name(name);
    if (!AppendJsonString(out_, text)) lossy_ = true;
  }
  void Literal(std::string_view name, std::string_view json) {
    Name(name);
    out_ += json;
  }
  // Closes the object, adding "raw" when a field was not well-formed.
  void End(std::string_view rawBytes) {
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

void AppendEntry(std::string& out, const ReportLine& line) {
  JsonObject entry(out);
  switch (line.kind) {
    case LineKind::SubHeader:
      entry.Field("header", std::string_view(line.text).substr(1, line.text.size() - 2));
      break;
    case LineKind::Block:
      entry.Field("header", line.Body());
      break;
    case LineKind::Value:
      entry.Field("label", line.label);
      entry.Field("value", line.Value());
      break;
    case LineKind::Error:
      if (!line.label.empty()) entry.Field("label", line.label);
      entry.Field("error", line.ErrorName());
      break;
    case LineKind::Bare:
    case LineKind::Blank:
    case LineKind::Section:
      entry.Field("line", line.Body());
      break;
  }
  if (!line.group.empty()) entry.Field("group", line.group);
  entry.End(line.text);
}

}  // namespace

bool AppendJsonString(std::string& out, std::string_view text) {
  bool wellFormed = true;
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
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

std::string ReportJson(const ReportDocument& document, bool redacted) {
  std::string out = "{\n  \"schemaVersion\": " + PlainDecimal(kReportSchemaVersion) + ",\n";
  out += "  \"application\": ";
  {
    JsonObject application(out);
    application.Field("name", kApplication.title);
    application.Field("version", VersionNumber());
    application.End({});
  }
  out += ",\n  \"redacted\": ";
  out += redacted ? "true" : "false";
  out += ",\n  \"sections\": [";

  bool inSection = false;
  bool firstEntry = true;
  const auto closeSection = [&] {
    if (inSection) out += firstEntry ? "]}" : "\n    ]}";
  };
  const auto openSection = [&](std::string_view name, std::string_view rawBytes) {
    closeSection();
    out += inSection ? ",\n    {\"name\": " : "\n    {\"name\": ";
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
    if (!inSection) openSection("", {});
    out += firstEntry ? "\n      " : ",\n      ";
    firstEntry = false;
    AppendEntry(out, line);
  }
  closeSection();
  out += inSection ? "\n  ]\n}\n" : "]\n}\n";
  return out;
}

}  // namespace veyrant
