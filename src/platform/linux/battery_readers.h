// [Battery] from sys, as a function that takes the file system root ("" for
// the machine), so that it runs on fixture trees as well.
#pragma once

#include <string>

#include "platform/details.h"

namespace veyrant::lx {

// The system's batteries of /sys/class/power_supply, by name (not those of
// devices, a mouse's, and not an empty battery bay), and the mains
// adapters' state: online when any is. RuntimeError when sys is not there
// to tell.
PowerFacts ReadPowerSupplies(const std::string& root);

}  // namespace veyrant::lx
