// What [Processor] reads on Linux, as functions of the file system root (or
// of the text read), so that each runs on a fixture tree as on the machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/details.h"

namespace veyrant::lx {

// The processor numbers of a list of sys ("0-3,8,10-11"), in its order.
std::vector<uint32_t> ParseCpuList(std::string_view list);
// A cache size of sys ("48K", "1M") in bytes.
std::optional<uint64_t> ParseCacheSize(std::string_view size);
// The rated clock that Intel's brand strings end in ("... CPU @ 1.90GHz"),
// in MHz.
std::optional<uint32_t> BrandMegahertz(std::string_view model);
// Arm's names of an implementer code ("ARM", "Qualcomm") and of the cores
// of its own design ("Cortex-A72"); empty when not known here.
std::string_view ArmImplementerName(uint32_t implementer);
std::string_view ArmCoreName(uint32_t implementer, uint32_t part);

// The processor as /proc/cpuinfo and /sys/devices/system/cpu under `root`
// tell it. RuntimeError when neither can be read.
ProcessorFacts ReadProcessorFacts(const std::string& root);

}  // namespace veyrant::lx
