// A report file as a user hands it over: saved by Veyrant or an editor, as
// text in any line ends, with or without a UTF-8 byte order mark, or as the
// JSON document of --format json. Anything else is not a report.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "reading/report_document.h"

namespace veyrant {

// Turns a text file's bytes in the system's code page into UTF-8.
using AnsiDecoder = std::function<std::string(std::string_view)>;

// The document in the file's bytes, or nothing when they hold no report.
// Text with a UTF-8 byte order mark is read as UTF-8, other text through
// fromAnsi; a document that starts with "{", as it is or once decoded, is
// read as the JSON form.
std::optional<ReportDocument> ReadSavedReport(std::string bytes, const AnsiDecoder& fromAnsi);

// The report text that a --format json document was made from (CR LF line
// ends, a blank line before each header), or nothing when the bytes are
// not such a document.
std::optional<std::string> ReportTextFromJson(std::string_view json);

}  // namespace veyrant
