// A report file as a user hands it over: saved by Veyrant or an editor, as
// text in any line ends, with or without a UTF-8 byte order mark, or as the
// JSON document of --format json. Anything else is not a report.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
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

// Turns text in a Windows code page into UTF-8; nothing where the system
// has no such code page.
using CodePageDecoder =
    std::function<std::optional<std::string>(uint32_t codePage, std::string_view bytes)>;

struct SavedReport {
  ReportDocument document;
  uint32_t codePage = 0;  // not 0: read in this code page rather than by fromAnsi
  uint32_t languageId = 0;
};

// The same, and a report that says it is from Windows, whose bytes are not
// UTF-8 and carry no byte order mark (as text, or in the JSON's "raw"
// fields), is read in the ANSI code page of its own Language ID where that
// gives another text: a report saved on Windows in code page 1252 reads as
// it was on any system.
std::optional<SavedReport> ReadSavedReport(std::string bytes, const AnsiDecoder& fromAnsi,
                                           const CodePageDecoder& fromCodePage);

// The ANSI code page Windows gives a language (a LANGID): 1252 for French,
// 1251 for Russian, 932 for Japanese; nothing for a language that has none
// (the Unicode-only ones) or that this table does not know.
std::optional<uint32_t> AnsiCodePageOfLanguage(uint32_t languageId);

// A file that was read in another code page, as the output says so.
struct DecodedFile {
  std::string file;  // as given
  uint32_t codePage = 0;
  uint32_t languageId = 0;
};
// "# "ws07.txt": a Windows report, read in code page 1252 (its Language ID 1036)"
std::string DecodedNote(const DecodedFile& decoded);
// ',\n  "decoded": [...]' into a JSON document; nothing when none was.
void AppendDecodedJson(std::string& out, std::span<const DecodedFile> decoded);

// The report text that a --format json document was made from (CR LF line
// ends, a blank line before each header), or nothing when the bytes are
// not such a document.
std::optional<std::string> ReportTextFromJson(std::string_view json);

}  // namespace veyrant
