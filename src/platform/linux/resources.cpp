// [CPU] and [Memory]: the processors; physical memory and swap from meminfo,
// the address space of this process from its stack and its mappings.
#include <sys/auxv.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <charconv>
#include <utility>

#include "linux/linux_platform.h"
#include "linux/readers.h"
#include "platform/win32_values.h"

namespace veyrant {

namespace lx {

// Finds the first line whose text up to the colon is exactly the name, so SwapCached never answers
// for Cached. "MemTotal:   16 kB" gives 16 * 1024 = 16384; a figure without kB is returned as it
// stands. The result is empty when the field is missing or its number is absent or too large for
// 64 bits.
std::optional<uint64_t> ProcBytes(std::string_view text, std::string_view name) {
  for (std::string_view line : Lines(text)) {
    if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ':') continue;
    line.remove_prefix(name.size() + 1);
    // from_chars skips no white space, so the padding after the colon has to go first.
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
      line.remove_prefix(1);
    uint64_t value = 0;
    const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc()) return std::nullopt;
    const std::string_view unit(rest, static_cast<std::size_t>(line.data() + line.size() - rest));
    return unit.find("kB") != std::string_view::npos ? value * 1024u : value;
  }
  return std::nullopt;
}

// Missing fields count as 0 here, so a caller that must tell a missing total from a real one asks
// ProcBytes first, as GlobalMemoryStatusEx does.
PhysicalMemory ParseMemInfo(std::string_view meminfo) {
  auto field = [&](std::string_view name) { return ProcBytes(meminfo, name).value_or(0); };
  PhysicalMemory m;
  m.total = field("MemTotal");
  if (const auto available = ProcBytes(meminfo, "MemAvailable")) {
    m.available = *available;
  } else {
    m.available = field("MemFree") + field("Buffers") + field("Cached");
  }
  m.swapTotal = field("SwapTotal");
  m.swapFree = field("SwapFree");
  return m;
}

// A stack at 0x7ffd12345678 rounds up to 0x800000000000, 128 TiB; with a limit of 4 GiB and 1 GiB
// mapped, 3 GiB are available. A stack address of 0 gives 0 for both figures.
AddressSpace UserAddressSpace(uint64_t stackAddress, uint64_t mappedBytes, uint64_t limit) {
  AddressSpace space;
  constexpr uint64_t kTopBit = uint64_t{1} << 63;
  // bit_ceil(0) would be 1, and above the top bit the next power of two does not fit in 64 bits,
  // where bit_ceil is undefined, so both ends are handled apart.
  space.total = stackAddress == 0        ? 0
                : stackAddress > kTopBit ? stackAddress
                                         : std::bit_ceil(stackAddress);
  if (limit < space.total) space.total = limit;
  // Unsigned subtraction would wrap to a huge figure if more were mapped than the total.
  space.available = space.total > mappedBytes ? space.total - mappedBytes : 0;
  return space;
}

int32_t ProcessorTypeFor(std::string_view machine) {
  static constexpr std::pair<std::string_view, int32_t> kTypes[] = {
      {"x86_64", kProcessorAmdX8664},   {"amd64", kProcessorAmdX8664},
      {"i386", kProcessorIntel386},     {"i486", kProcessorIntel486},
      {"i586", kProcessorIntelPentium}, {"i686", kProcessorIntelPentium},
      {"ia64", kProcessorIntelIa64},    {"alpha", kProcessorAlpha21064},
      {"ppc", kProcessorPpc601},        {"powerpc", kProcessorPpc601},
  };
  for (const auto& [name, type] : kTypes)
    if (machine == name) return type;
  // The prefix takes in variants such as mips64; aarch64, for one, falls through to 0.
  if (machine.starts_with("mips")) return kProcessorMipsR4000;
  return 0;
}

}  // namespace lx

namespace {

// No resource meter: MyGetFreeSystemResources32 is not offered.
class LinuxResources final : public lx::Answers<ResourcesTopic> {
public:
  using Answers::Answers;
  void GetSystemInfo(SystemInfo& info) override;
  void GlobalMemoryStatusEx(MemoryStatus& status) override;
};

}  // namespace

std::unique_ptr<ResourcesTopic> lx::MakeResources(LinuxPlatform& os) {
  return std::make_unique<LinuxResources>(os);
}

void LinuxResources::GlobalMemoryStatusEx(MemoryStatus& status) {
  // No MemTotal is no answer: a made-up 0 Mb would read as a fact.
  const auto meminfo = lx::ReadSmallFile("/proc/meminfo");
  if (!meminfo || !lx::ProcBytes(*meminfo, "MemTotal"))
    throw RuntimeError("/proc/meminfo has no MemTotal");
  const lx::PhysicalMemory physical = lx::ParseMemInfo(*meminfo);
  status.ullTotalPhys = physical.total;
  status.ullAvailPhys = physical.available;
  status.ullTotalPageFile = physical.swapTotal;
  status.ullAvailPageFile = physical.swapFree;

  // The name of the program sits at the top of the initial stack.
  const uint64_t stack = ::getauxval(AT_EXECFN);
  // An unreadable status file or a missing VmSize counts as nothing mapped, which leaves the whole
  // space available.
  const uint64_t mapped =
      lx::ProcBytes(lx::ReadSmallFile("/proc/self/status").value_or(""), "VmSize").value_or(0);
  rlimit limit{};
  // With no limit, or none readable, the largest value never lowers the total in UserAddressSpace.
  const uint64_t cap = ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                           ? static_cast<uint64_t>(limit.rlim_cur)
                           : UINT64_MAX;
  const lx::AddressSpace space = lx::UserAddressSpace(stack, mapped, cap);
  status.ullTotalVirtual = space.total;
  status.ullAvailVirtual = space.available;
}

void LinuxResources::GetSystemInfo(SystemInfo& info) {
  utsname names{};
  info.dwProcessorType = ::uname(&names) == 0 ? lx::ProcessorTypeFor(names.machine) : 0;
  // sysconf gives -1 on failure, and the count must not fall below the one processor running this
  // code.
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  info.dwNumberOfProcessors = online > 0 ? static_cast<int32_t>(online) : 1;
}

}  // namespace veyrant
