#include "ui/report_file.h"

#include "platform/platform.h"
#include "report/rules/text_rules.h"

namespace veyrant {

// The CR LF is added even after a report's own closing CR LF.
std::string ReportFileBytes(Platform& os, std::string_view text) {
  return os.ToAnsi(text).append(kCrLf);
}

std::string TextOfFileBytes(Platform& os, const std::string& path, std::string_view bytes) {
  std::string text = os.FromAnsi(bytes);
  if (os.ToAnsi(text) != bytes)
    throw RuntimeError("Cannot open \"" + path + "\": it is not text in this system's code page");
  return text;
}

}  // namespace veyrant
