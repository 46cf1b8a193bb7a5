// [Processor]: the processor as its users name it.
#include "collectors/collectors.h"
#include "platform/platform.h"
#include "rules/labels.h"
#include "rules/quantities.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

// Turns one ReadProcessor snapshot into lines for names, counts, clocks, caches and
// virtualization. Count and Clock make an absent number an empty string, which AppendFact then
// drops, so the collector needs no tests of its own for them.
std::string Count(const std::optional<uint32_t>& n) { return n ? PlainDecimal(*n) : ""; }

std::string Clock(const std::optional<uint32_t>& megahertz) {
  return megahertz ? QuantityText(*megahertz, "MHz") : "";
}

// A level 1 data cache starts as "L1 Data" and a unified level 2 cache as plain "L2"; the shared
// suffix follows in both cases.
std::string CacheLabel(const CacheFacts& cache) {
  std::string label = "L" + PlainDecimal(cache.level);
  switch (cache.kind) {
    case CacheFacts::Kind::Data:
      label += " Data";
      break;
    case CacheFacts::Kind::Instruction:
      label += " Instruction";
      break;
    case CacheFacts::Kind::Unified:
      break;
  }
  return label + std::string(labels::kCacheSuffix);
}

void CollectProcessor(Collector& c) {
  using namespace labels;
  const ProcessorFacts facts = c.os.ReadProcessor();
  c.AppendFact(kModel, facts.model);
  c.AppendFact(kVendor, facts.vendor);
  c.AppendFact(kPackages, Count(facts.packages));
  c.AppendFact(kCores, Count(facts.cores));
  c.AppendFact(kLogicalProcessors, Count(facts.logicalProcessors));
  c.AppendFact(kBaseClock, Clock(facts.baseMegahertz));
  c.AppendFact(kMaximumClock, Clock(facts.maximumMegahertz));
  // Caches keep the order of the snapshot, and one of zero bytes is skipped, since its formatted
  // text need not be empty for AppendFact to drop.
  for (const CacheFacts& cache : facts.caches)
    if (cache.bytes != 0) c.AppendFact(CacheLabel(cache), CacheText(cache.bytes, cache.instances));
  c.AppendFact(kVirtualization, facts.virtualization);
}

}  // namespace

const NamedCollector Get_Processor{"Get_Processor", CollectProcessor};

}  // namespace veyrant
