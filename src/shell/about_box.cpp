#include "shell/about_box.h"

#include <algorithm>
#include <exception>

#include "platform/platform.h"
#include "rules/application.h"
#include "rules/text_rules.h"

namespace veyrant {

std::string Show_TotalMemory(Platform& os) {
  MemoryStatus status;
  os.GlobalMemoryStatusEx(status);
  const double kilobytes = static_cast<double>(status.ullTotalPhys) / 1024.0;
  return "Total physical memory: " + FormatPattern(kilobytes, kPatternMillions) + " Kb";
}

std::string MailToUrl(std::string_view address) { return "mailto:" + std::string(address); }

std::string NoMailProgramMessage(std::string_view address) {
  return "No mail program could be started to write to " + std::string(address) +
         ".\nThe address is on the clipboard: paste it into your mail.";
}

int AboutBoxWidth(int layoutWidth, std::initializer_list<int> labelRightEdges, int margin) {
  int width = layoutWidth;
  for (const int edge : labelRightEdges) width = std::max(width, edge + margin);
  return width;
}

std::array<SeparatorLine, 2> SeparatorLines(double dpiX, double dpiY) {
  const int left = TwipsToPixels(about_layout::kLineLeft, dpiX);
  const int width = TwipsToPixels(about_layout::kLineRight, dpiX) - left;
  const int top = TwipsToPixels(about_layout::kLineTop, dpiY);
  return {{{{left, top - 1, width, 2}, SeparatorColour::ButtonShadow},
           {{left, top, width, 1}, SeparatorColour::Highlight}}};
}

AboutTexts MakeAboutTexts(Platform& os, std::string_view exeName, std::string_view extension) {
  AboutTexts t;
  t.caption = "About \"" + std::string(kApplication.title) + "\"";
  t.title = kApplication.title;
  t.version = std::string(exeName) + std::string(extension) + "  Version " + VersionNumber();
  t.notice = "Free to use, share and change.";  // fits its one line
  t.mailLabel = "E-mail:";
  t.address = kApplication.contactAddress;
  try {
    t.memory = Show_TotalMemory(os);
  } catch (const std::exception&) {
    // A system that cannot tell must not end the program from its Help menu.
    t.memory = "Error Show_TotalMemory";
  }
  t.button = "\xD0\x9E\xD0\x9A";  // "OK" in Cyrillic capitals, U+041E U+041A
  t.mailToolTip = "Send message";
  t.iconName = "Veyrant icon";
  t.buttonName = "OK";
  return t;
}

}  // namespace veyrant
