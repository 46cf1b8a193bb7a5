// Every operation a backend does not offer raises here.
#include "platform/platform.h"

namespace veyrant {

void NotOffered(std::string_view operation) {
  throw RuntimeError(std::string(operation) + " is not offered on this platform");
}

}  // namespace veyrant
