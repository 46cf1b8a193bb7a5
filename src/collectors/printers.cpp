// [Printers]: one numbered line per installed printer.
#include "collectors/collectors.h"
#include "platform/platform.h"
#include "rules/labels.h"
#include "rules/text_rules.h"

namespace veyrant {

void Get_Printers(Collector& c) {
  int64_t number = 0;  // as many printers as the collection holds
  for (const auto& printer : c.os.Printers()) {
    ++number;
    std::string value = printer->DeviceName();
    value.append("  (").append(printer->DriverName()).append(")");
    c.Append(Line(std::string(labels::kPrinterPrefix) + PlainDecimal(number) + ") = ", value));
  }
  if (number == 0) c.Append(Line("Printer is not found", ""));
}

}  // namespace veyrant
