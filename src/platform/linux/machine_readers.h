// What [Machine] reads on Linux, as functions of the file system root, so
// that each runs on a fixture tree as on the machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/cpuid.h"
#include "platform/details.h"

namespace veyrant::lx {

// The container a manager's name of it stands for ("docker" gives Docker,
// as in /run/systemd/container); an unknown name as it is.
std::string ContainerName(std::string_view manager);
// The container this root is seen from, by the marks the container
// managers leave; "None" when there are none.
std::string ContainerOf(const std::string& root);

// The machine as the firmware's tables in sys (DMI, else the device tree),
// the EFI variables and the marks of hypervisors and containers under
// `root` tell it, with the hypervisor the processor names (CPUID, which
// the caller asks: a fixture tree has none).
MachineFacts ReadMachineFacts(const std::string& root,
                              const std::optional<cpuid::Hypervisor>& hypervisor);

}  // namespace veyrant::lx
