#include "reading/fleet_page.h"

namespace veyrant {

std::string FleetPage(const Summary& summary, const std::vector<MachineHistory>& histories) {
  (void)summary;
  (void)histories;
  return {};
}

}  // namespace veyrant
