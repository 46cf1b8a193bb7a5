/*
 * Puts together the report's application line from the constants in kApplication, with the three
 * version parts joined by dots.
 */
#include "rules/application.h"

#include "rules/text_rules.h"

namespace veyrant {

std::string VersionNumber() {
  return PlainDecimal(kApplication.major) + "." + PlainDecimal(kApplication.minor) + "." +
         PlainDecimal(kApplication.revision);
}

std::string ApplicationLine() {
  return Line("Application = ", std::string(kApplication.title) + ", Version " + VersionNumber());
}

}  // namespace veyrant
