// The report as one JSON document, for scripts (report.schema.json, which the
// build writes from src/reading/report.schema.json.in and the section table).
#pragma once

#include <string>
#include <string_view>

#include "reading/report_document.h"

namespace veyrant {

inline constexpr int kReportSchemaVersion = 1;

// UTF-8, two-space indented, one entry a line, ending in LF.
std::string ReportJson(const ReportDocument& document, bool redacted);

// Appends text as a JSON string, quotes included. Control characters are
// escaped; every byte that is not part of well-formed UTF-8 becomes U+FFFD.
// Returns false when a byte had to be replaced that way.
bool AppendJsonString(std::string& out, std::string_view text);

}  // namespace veyrant
