// [Printers]: one numbered line per installed printer.
#include "collectors/collectors.h"
#include "platform/platform.h"
#include "rules/labels.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

void CollectPrinters(Collector& c) {
  int64_t number = 0;  // as many printers as the collection holds
  for (const auto& printer : c.os.Printers()) {
    ++number;
    std::string value = printer->DeviceName();
    value.append("  (").append(printer->DriverName()).append(")");
    c.Append(Line(std::string(labels::kPrinterPrefix) + PlainDecimal(number) + ") = ", value));
  }
  if (number == 0) c.Append(Line("Printer is not found", ""));
}

}  // namespace

const NamedCollector Get_Printers{"Get_Printers", CollectPrinters};

}  // namespace veyrant
