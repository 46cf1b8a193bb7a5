// What changed on a machine: two saved reports compared by section and label.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/reading/report_document.h"

namespace veyrant {

// One readable line per difference, in report order, empty when the reports
// agree:
//   [Memory] Physical Memory Total: 511 Mb -> 1 024 Mb
//   + [Printers] Printer(2) = Laser  (HP LaserJet 4)
//   - [Drives] Drive D: Drive is not ready
// Unless `all` is set, values that change by themselves (date, time, time
// since reboot, available, free and used amounts) are not compared.
// Every line is Printable.
std::vector<std::string> CompareReports(const ReportDocument& before, const ReportDocument& after,
                                        bool all);

// The text safe to print on a terminal: control characters other than TAB
// and bytes that are not well-formed UTF-8 become \xHH, so a file cannot
// retitle, clear or reprogram the terminal that shows its differences.
std::string Printable(std::string_view text);

}  // namespace veyrant
