// [Processor]: the processor's model, cores, clocks and caches.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "common/cpuid.h"
#include "win32/hardware.h"
#include "win32/win32_internal.h"
#include "win32/win32_platform.h"

namespace veyrant {

namespace {

constexpr const wchar_t* kProcessorKey = L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

class Win32Processor final : public ProcessorTopic {
public:
  ProcessorFacts ReadProcessor() override;
};

std::string Trimmed(std::string_view text) {
  const auto start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return std::string(text.substr(start, text.find_last_not_of(' ') + 1 - start));
}

std::optional<CacheFacts::Kind> CacheKindOf(PROCESSOR_CACHE_TYPE type) {
  switch (type) {
    case CacheData:
      return CacheFacts::Kind::Data;
    case CacheInstruction:
      return CacheFacts::Kind::Instruction;
    case CacheUnified:
      return CacheFacts::Kind::Unified;
    default:
      return std::nullopt;  // the trace cache holds decoded instructions
  }
}

// What the topology calls count: each core, package and cache once.
struct Topology {
  uint32_t cores = 0;
  uint32_t packages = 0;
  uint32_t logical = 0;
  // By level and kind: the size of one and the number of them.
  std::map<std::pair<uint32_t, CacheFacts::Kind>, std::pair<uint64_t, uint32_t>> caches;

  void AddCache(BYTE level, PROCESSOR_CACHE_TYPE type, DWORD size) {
    const auto kind = CacheKindOf(type);
    if (!kind || size == 0) return;
    auto& [bytes, instances] = caches[{level, *kind}];
    if (instances++ == 0) bytes = size;
  }
};

// Windows 7 on: all processor groups (a machine of more than 64 logical
// processors has several).
std::optional<Topology> TopologyOfAllGroups() {
  using Information =
      BOOL WINAPI(LOGICAL_PROCESSOR_RELATIONSHIP, PSYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, PDWORD);
  static Information* const information =
      win32::FindEntry<Information>(L"kernel32.dll", "GetLogicalProcessorInformationEx");
  if (information == nullptr) return std::nullopt;
  std::vector<std::byte> buffer;
  DWORD bytes = 0;
  while (information(RelationAll,
                     reinterpret_cast<PSYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX>(buffer.data()),
                     &bytes) == 0) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes <= buffer.size()) return std::nullopt;
    buffer.resize(bytes);
  }
  Topology topology;
  constexpr std::size_t kHead = offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Processor);
  for (std::size_t at = 0; at + kHead <= bytes;) {
    // The records are of several sizes, one after another: copied out, so
    // none is read at an address its type may not sit at.
    SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX item;
    std::memcpy(&item, buffer.data() + at, kHead);
    if (item.Size < kHead || at + item.Size > bytes) break;
    std::memcpy(&item, buffer.data() + at, std::min<std::size_t>(item.Size, sizeof item));
    if (item.Relationship == RelationProcessorCore) {
      ++topology.cores;
      // Its group masks run on past the record's declared one.
      constexpr std::size_t kMasks = kHead + offsetof(PROCESSOR_RELATIONSHIP, GroupMask);
      for (WORD g = 0; g < item.Processor.GroupCount; ++g) {
        const std::size_t mask = at + kMasks + g * sizeof(GROUP_AFFINITY);
        if (mask + sizeof(GROUP_AFFINITY) > at + item.Size) break;
        GROUP_AFFINITY affinity;
        std::memcpy(&affinity, buffer.data() + mask, sizeof affinity);
        topology.logical += static_cast<uint32_t>(std::popcount(affinity.Mask));
      }
    } else if (item.Relationship == RelationProcessorPackage) {
      ++topology.packages;
    } else if (item.Relationship == RelationCache) {
      topology.AddCache(item.Cache.Level, item.Cache.Type, item.Cache.CacheSize);
    }
    at += item.Size;
  }
  return topology;
}

// XP SP3 on: the processors of this process's group.
std::optional<Topology> TopologyOfOneGroup() {
  using Information = BOOL WINAPI(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION, PDWORD);
  static Information* const information =
      win32::FindEntry<Information>(L"kernel32.dll", "GetLogicalProcessorInformation");
  if (information == nullptr) return std::nullopt;
  std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> items;
  DWORD bytes = 0;
  while (information(items.data(), &bytes) == 0) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes <= items.size() * sizeof items[0])
      return std::nullopt;
    items.resize(bytes / sizeof items[0] + 1);
  }
  items.resize(bytes / sizeof items[0]);
  Topology topology;
  for (const SYSTEM_LOGICAL_PROCESSOR_INFORMATION& item : items) {
    if (item.Relationship == RelationProcessorCore) {
      ++topology.cores;
      topology.logical += static_cast<uint32_t>(std::popcount(item.ProcessorMask));
    } else if (item.Relationship == RelationProcessorPackage) {
      ++topology.packages;
    } else if (item.Relationship == RelationCache) {
      topology.AddCache(item.Cache.Level, item.Cache.Type, item.Cache.Size);
    }
  }
  return topology;
}

// The extension the processor offers. Hyper-V hides it from the Windows
// it hosts (its root partition) while using it, and the firmware may have
// disabled what CPUID still shows: Windows 8 on says that it is enabled.
std::string Virtualization(const std::string& vendor) {
#if VEYRANT_HAS_CPUID
  const char* offered = vendor == "GenuineIntel" ? "VT-x" : vendor == "AuthenticAMD" ? "AMD-V" : "";
  if (cpuid::HasVmx()) return "VT-x";
  if (cpuid::HasSvm()) return "AMD-V";
  const auto hypervisor = cpuid::PresentHypervisor();
  if (*offered != '\0' && (IsProcessorFeaturePresent(PF_VIRT_FIRMWARE_ENABLED) != 0 ||
                           (hypervisor && hypervisor->rootPartition)))
    return offered;
  return "None";
#else
  (void)vendor;
  return {};
#endif
}

ProcessorFacts Win32Processor::ReadProcessor() {
  ProcessorFacts facts;
  facts.model = Trimmed(
      win32::MachineRegistryText(kProcessorKey, L"ProcessorNameString").value_or(cpuid::Brand()));
  facts.vendor =
      win32::MachineRegistryText(kProcessorKey, L"VendorIdentifier").value_or(cpuid::Vendor());
  // The clock Windows measured at its start: the processor's base clock.
  if (const auto megahertz = win32::MachineRegistryNumber(kProcessorKey, L"~MHz");
      megahertz && *megahertz > 0)
    facts.baseMegahertz = *megahertz;

  std::optional<Topology> topology = TopologyOfAllGroups();
  if (!topology) topology = TopologyOfOneGroup();
  if (topology && topology->cores > 0) {
    facts.cores = topology->cores;
    facts.logicalProcessors = topology->logical;
    if (topology->packages > 0) facts.packages = topology->packages;
    for (const auto& [key, value] : topology->caches) {
      CacheFacts cache;
      cache.level = key.first;
      cache.kind = key.second;
      cache.bytes = value.first;
      cache.instances = value.second;
      facts.caches.push_back(cache);
    }
  } else {
    SYSTEM_INFO info;
    win32::MachineSystemInfo(info);
    facts.logicalProcessors = info.dwNumberOfProcessors;
  }
  facts.virtualization = Virtualization(facts.vendor);
  return facts;
}

}  // namespace

std::unique_ptr<ProcessorTopic> win32::MakeProcessor(Win32Platform& /*os*/) {
  return std::make_unique<Win32Processor>();
}

}  // namespace veyrant
