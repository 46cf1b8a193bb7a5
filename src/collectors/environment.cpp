// [Environment] and [Region Locale].
#include "collectors/collectors.h"
#include "platform/platform.h"
#include "report/text_rules.h"

namespace veyrant {

void Get_Environment(Collector& c) {
  Collect(c, "Get_Environment", [&] {
    // The list ends with the first empty string, written as the blank line
    // above [Region Locale].
    for (int32_t n = 1;; ++n) {
      const std::string entry = c.os.GetEnvironmentString(n);
      c.Append(entry);
      c.Append(kCrLf);
      if (entry.empty()) break;
    }
  });
}

}  // namespace veyrant
