// What a report file holds, and what Open accepts. Save writes a report in
// the system's code page plus CR LF (on Windows as UTF-8 with a byte order
// mark when the code page cannot hold it whole); a file that was opened
// goes back in its own encoding and with its own line ends, nothing added.
// Open takes a file that the text box can show whole and that a Save writes
// back as it was.
#pragma once

#include <string>
#include <string_view>

namespace veyrant {

class Platform;

// How a file's text is stored: the system's code page, or the Unicode forms
// with a byte order mark that Notepad writes.
enum class FileEncoding { kAnsi, kUtf8Bom, kUtf16Le, kUtf16Be };

// How a text's lines end: all alike, or in more than one way.
enum class LineEnds { kCrLf, kLf, kCr, kMixed };

// The line ends of a text; CR LF for one with none at all.
LineEnds LineEndsOf(std::string_view text);

struct FileText {
  std::string text;  // program text, UTF-8, its line ends as in the file
  FileEncoding encoding = FileEncoding::kAnsi;
  LineEnds lineEnds = LineEnds::kCrLf;
};

// A report's bytes: the text and a CR LF, which comes even after the
// report's own closing CR LF.
std::string ReportFileBytes(Platform& os, std::string_view text,
                            FileEncoding encoding = FileEncoding::kAnsi);
// A text as a file of it holds it, nothing added: in the encoding, and in
// the code page as Save writes it (on Windows UTF-8 behind a byte order
// mark when the code page cannot hold it).
std::string TextFileBytes(Platform& os, std::string_view text,
                          FileEncoding encoding = FileEncoding::kAnsi);
// Raises RuntimeError naming the file when the text box could not show its
// bytes whole (a NUL byte, bytes that are not text in the system's code page
// or in the encoding its byte order mark names).
FileText TextOfFileBytes(Platform& os, const std::string& path, std::string_view bytes);

// The question the window asks before Save replaces a file whose name the
// user did not type (the ".txt" the window added).
std::string OverwriteQuestion(const std::string& path);

}  // namespace veyrant
