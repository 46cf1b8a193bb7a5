/*
 * Offers each topic's object at construction and shares one set of sources between ReportRunStarts
 * and ReportRunEnds; outside a run each Sources call makes a fresh set.
 */
#include "linux/linux_platform.h"

namespace veyrant {

std::unique_ptr<Platform> MakeHostPlatform() { return std::make_unique<LinuxPlatform>(); }

LinuxPlatform::LinuxPlatform() {
#define VEYRANT_TOPIC(T) Offer(lx::Make##T(*this));
#include "platform/operations.inc"
}

void LinuxPlatform::ReportRunStarts() { run_ = std::make_shared<lx::ReportSources>(true); }

void LinuxPlatform::ReportRunEnds() { run_.reset(); }

std::shared_ptr<lx::ReportSources> LinuxPlatform::Sources() {
  return run_ ? run_ : std::make_shared<lx::ReportSources>(false);
}

}  // namespace veyrant
