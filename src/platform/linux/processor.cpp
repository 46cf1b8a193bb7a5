// [Processor]: the processor's model, cores, clocks and caches.
#include "linux/linux_platform.h"

namespace veyrant {

// Not offered yet: the section shows its error line.
std::unique_ptr<ProcessorTopic> lx::MakeProcessor(LinuxPlatform& /*os*/) { return nullptr; }

}  // namespace veyrant
