/*
 * Puts a text through the parser, JSON, redaction, compare and file reading, and returns the first
 * broken rule, or an empty string when none breaks. CheckReading asks only for what must hold for
 * arbitrary bytes, while CheckReadingOfReport first demands a report and then holds its lines to
 * more. In both, the document parsed from the input is the reference that the other forms are
 * measured against.
 */
#include "reading_invariants.h"

#include <optional>
#include <vector>

#include "reading/compare.h"
#include "reading/json.h"
#include "reading/redact.h"
#include "reading/report_document.h"
#include "reading/saved_report.h"

namespace veyrant::fuzzing {

namespace {

// The decoder handed to ReadSavedReport, so that no Platform is needed to read the bytes.
std::string AsIs(std::string_view bytes) { return std::string(bytes); }

bool PrintsControls(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    for (const char c : line) {
      // Where char is signed, a byte such as 0xC3 would be negative and count as below 0x20
      // without this cast.
      const auto byte = static_cast<unsigned char>(c);
      if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return true;
    }
  return false;
}

}  // namespace

std::string CheckReading(std::string_view text) {
  const ReportDocument document = ParseReport(std::string(text));
  if (document.Text() != text) return "the parser did not give back its text";
  const std::vector<std::string> self = CompareReports(document, document, true);
  if (!self.empty()) return "a document differs from itself: " + self.front();
  // Only that the JSON can be read is asked here; CheckReadingOfReport also compares the content.
  if (!ReportTextFromJson(ReportJson(document, false))) return "its JSON does not read back";

  const std::string redacted = RedactReport(text);
  const ReportDocument after = ParseReport(redacted);
  // Must come before the loop, which uses one index for both documents.
  if (after.lines.size() != document.lines.size()) return "redaction changed the lines";
  for (std::size_t i = 0; i < after.lines.size(); ++i)
    if (after.lines[i].lineEnd != document.lines[i].lineEnd)
      return "redaction changed a line end: " + std::string(document.lines[i].text);

  // As the bytes of a file, and against the redacted text.
  const std::optional<ReportDocument> saved = ReadSavedReport(std::string(text), AsIs);
  // No result is a valid answer, as arbitrary bytes need not be a report.
  if (saved) {
    if (!IsReport(*saved)) return "a file read as a report is none";
    // Compared with the redacted document because a document against itself gives no lines to look
    // at.
    if (PrintsControls(CompareReports(*saved, after, false)))
      return "compare prints a control character";
  }
  return {};
}

std::string CheckReadingOfReport(std::string_view report) {
  const ReportDocument document = ParseReport(std::string(report));
  if (!IsReport(document)) return "the report is not a report";

  const std::optional<std::string> back = ReportTextFromJson(ReportJson(document, false));
  if (!back) return "its JSON does not read back";
  const std::vector<std::string> lost = CompareReports(document, ParseReport(*back), true);
  if (!lost.empty()) return "its JSON reads back otherwise: " + lost.front();

  const ReportDocument redacted = ParseReport(RedactReport(report));
  if (redacted.lines.size() != document.lines.size()) return "redaction changed the lines";
  for (std::size_t i = 0; i < document.lines.size(); ++i) {
    const ReportLine was = document.lines[i];
    const ReportLine is = redacted.lines[i];
    // The text of a line may change under redaction, so only these three are compared.
    if (was.kind != is.kind || was.label != is.label || was.section != is.section)
      return "redaction changed the shape of: " + std::string(was.text);
  }
  return {};
}

}  // namespace veyrant::fuzzing
