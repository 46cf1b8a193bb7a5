#include "ui/report_file.h"

#include "platform/platform.h"
#include "report/rules/text_rules.h"

namespace veyrant {

// The CR LF is added even after a report's own closing CR LF. A text that
// the code page cannot hold whole goes as UTF-8 behind a byte order mark,
// as Notepad writes it: "?" for every letter the code page lacks would be
// lost data.
std::string ReportFileBytes(Platform& os, std::string_view text) {
  std::string bytes = os.ToAnsi(text);
  if (os.FromAnsi(bytes) != text) return std::string(kUtf8ByteOrderMark).append(text).append(kCrLf);
  return bytes.append(kCrLf);
}

std::string TextOfFileBytes(Platform& os, const std::string& path, std::string_view bytes) {
  std::string text = os.FromAnsi(bytes);
  if (os.ToAnsi(text) != bytes)
    throw RuntimeError("Cannot open \"" + path + "\": it is not text in this system's code page");
  return text;
}

}  // namespace veyrant
