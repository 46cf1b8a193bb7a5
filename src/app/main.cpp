// veyrant: the window when a display is reachable, otherwise the report on
// standard output; --report and the other options as the help says.
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/advance_report.h"
#include "app/headless.h"
#include "platform/platform.h"
#include "run/report.h"
#include "run/sections.h"
#include "window_launch.h"

namespace {

int ReportInstead(const std::string& why) {
  std::cerr << "veyrant: " << why << "; the report follows on standard output\n";
  auto os = veyrant::MakeHostPlatform();
  return veyrant::RunHeadless(veyrant::CommandLine{}, *os, std::cout, std::cerr);
}

// Called from inside the toolkit's start, which cannot go on: print and end.
[[noreturn]] void NoDisplay(const char* reason) {
  const int code = ReportInstead(std::string("cannot open the display: ") + reason);
  std::cout.flush();
  std::cerr.flush();
  std::_Exit(code);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  const std::vector<std::string> args(argv + 1, argv + argc);
  const veyrant::CommandLine command = veyrant::ParseCommandLine(args);
  if (command.mode == veyrant::CommandLine::Mode::Window) {
    if (!veyrant::DisplayNamed())
      return ReportInstead("no display (DISPLAY and WAYLAND_DISPLAY are unset)");
    // Built while the toolkit starts; forked now, while there is one thread.
    // With --details it has them, as File > Details starts checked.
    veyrant::AdvanceReport advance([details = command.details] {
      veyrant::ReportState state;
      veyrant::BuildReport(*veyrant::MakeHostPlatform(), state, [&](const veyrant::Section& s) {
        return details || veyrant::InPlainReport(s);
      });
      return state;
    });
    std::string error;
    if (const auto code = veyrant::RunWindowModule(argc, argv, NoDisplay, &advance,
                                                   command.openFile, command.details, error))
      return *code;
    return ReportInstead("cannot load the window: " + error);
  }
  auto os = veyrant::MakeHostPlatform();
  return veyrant::RunHeadless(command, *os, std::cout, std::cerr);
}
