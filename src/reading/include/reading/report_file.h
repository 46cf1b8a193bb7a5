// What a report file holds, and what Open accepts. Save writes the text box
// in the system's code page plus CR LF (on Windows as UTF-8 with a byte order
// mark when the code page cannot hold it whole), or in the encoding of the file that
// was opened; Open takes a file that the text box can show whole and that a
// Save writes back as it was.
#pragma once

#include <string>
#include <string_view>

namespace veyrant {

class Platform;

// How a file's text is stored: the system's code page, or the Unicode forms
// with a byte order mark that Notepad writes.
enum class FileEncoding { kAnsi, kUtf8Bom, kUtf16Le, kUtf16Be };

struct FileText {
  std::string text;  // program text, UTF-8
  FileEncoding encoding = FileEncoding::kAnsi;
};

std::string ReportFileBytes(Platform& os, std::string_view text,
                            FileEncoding encoding = FileEncoding::kAnsi);
// Text in the code page as Save writes it, without the CR LF Save adds: on
// Windows UTF-8 behind a byte order mark when the code page cannot hold it.
std::string TextFileBytes(Platform& os, std::string_view text);
// Raises RuntimeError naming the file when the text box could not show its
// bytes whole (a NUL byte, bytes that are not text in the system's code page
// or in the encoding its byte order mark names).
FileText TextOfFileBytes(Platform& os, const std::string& path, std::string_view bytes);

// The question the window asks before Save replaces a file whose name the
// user did not type (the ".txt" the window added).
std::string OverwriteQuestion(const std::string& path);

}  // namespace veyrant
