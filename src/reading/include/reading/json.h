// The report as one JSON document, for scripts (report.schema.json, which the
// build writes from src/reading/report.schema.json.in and the section table).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "reading/report_document.h"

namespace veyrant {

// 2: typed fields beside the display text, environment names and values,
// the chosen sections. 3: the details' sections, sizes in bytes and
// quantities with their unit.
inline constexpr int kReportSchemaVersion = 3;

// UTF-8, two-space indented, one entry a line, ending in LF. `chosen` names
// the sections --section asked for; empty: the whole report.
std::string ReportJson(const ReportDocument& document, bool redacted,
                       std::span<const std::string> chosen = {});

// A date or time as the report shows it, read by the Windows picture it was
// written in ("dd/MM/yyyy", "h:mm:ss tt"), in ISO 8601: "2003-03-05",
// "14:07:09". Nothing when the text does not follow the picture or the
// picture names what cannot be read back (day and month names, eras).
std::optional<std::string> IsoDate(std::string_view text, std::string_view picture);
std::optional<std::string> IsoTime(std::string_view text, std::string_view picture);

// Appends text as a JSON string, quotes included. Control characters are
// escaped; every byte that is not part of well-formed UTF-8 becomes U+FFFD.
// Returns false when a byte had to be replaced that way.
bool AppendJsonString(std::string& out, std::string_view text);

}  // namespace veyrant
