// [Processor]: the processor's model, cores, clocks and caches.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <utility>

#include "linux/linux_platform.h"
#include "linux/processor_readers.h"

namespace veyrant {

namespace lx {

namespace {

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const auto start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(kBlanks) + 1 - start);
}

template <typename Number>
std::optional<Number> NumberOf(std::string_view text, int base = 10) {
  text = Trimmed(text);
  if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
  Number n{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// /sys/devices/system/cpu, its files read relative to it: a processor's
// caches and topology are many small files, and each saves the walk from
// the root.
class CpuFolder {
public:
  explicit CpuFolder(std::string path)
      : path_(std::move(path)), fd_(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  CpuFolder(const CpuFolder&) = delete;
  CpuFolder& operator=(const CpuFolder&) = delete;
  ~CpuFolder() {
    if (fd_ >= 0) ::close(fd_);
  }

  // The first line of a file of sys.
  std::optional<std::string> Line(const std::string& relative) const {
    if (fd_ < 0) return std::nullopt;
    return ReadFirstLineAt(fd_, relative.c_str());
  }
  template <typename Value>
  std::optional<Value> Number(const std::string& relative, int base = 10) const {
    const auto line = Line(relative);
    return line ? NumberOf<Value>(*line, base) : std::nullopt;
  }
  std::vector<std::string> Entries(const std::string& relative) const {
    return FolderEntries(path_ + "/" + relative);
  }

private:
  std::string path_;
  int fd_;
};

// The first processor's lines of cpuinfo, "name: value" each. Only the
// first: the kernel writes each processor's anew, its clock sampled, and a
// large machine's whole file takes milliseconds.
std::optional<std::string> FirstCpuInfoBlock(const std::string& path) {
  auto block = ReadFileUntil(AT_FDCWD, path.c_str(), "\n\n");
  // Its last line keeps its end.
  if (block && !block->empty() && block->back() != '\n') block->push_back('\n');
  return block;
}

using Fields = std::vector<std::pair<std::string_view, std::string_view>>;

Fields FieldsOf(std::string_view block) {
  Fields fields;
  for (const std::string_view line : Lines(block)) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    fields.emplace_back(Trimmed(line.substr(0, colon)), Trimmed(line.substr(colon + 1)));
  }
  return fields;
}

std::string_view Field(const Fields& fields, std::string_view name) {
  for (const auto& [key, value] : fields)
    if (key == name) return value;
  return {};
}

bool HasWord(std::string_view words, std::string_view word) {
  const auto list = Words(words);
  return std::find(list.begin(), list.end(), word) != list.end();
}

// How many sets a relation of sys parts the processors into, each set named
// by the list `file` of any of its members ("topology/core_cpus_list");
// nothing when the first cannot be read. Each set is read once, from its
// first member.
std::optional<uint32_t> DistinctSets(const CpuFolder& cpus, const std::vector<uint32_t>& online,
                                     std::initializer_list<std::string> files) {
  std::set<uint32_t> covered;
  uint32_t sets = 0;
  for (const uint32_t cpu : online) {
    if (covered.contains(cpu)) continue;
    std::optional<std::string> list;
    for (const std::string& file : files) {
      list = cpus.Line("cpu" + std::to_string(cpu) + "/" + file);
      if (list) break;
    }
    if (!list) {
      if (sets == 0) return std::nullopt;
      continue;
    }
    const auto members = ParseCpuList(*list);
    covered.insert(members.begin(), members.end());
    covered.insert(cpu);
    ++sets;
  }
  if (sets == 0) return std::nullopt;
  return sets;
}

std::optional<CacheFacts::Kind> CacheKindOf(std::string_view type) {
  if (type == "Data") return CacheFacts::Kind::Data;
  if (type == "Instruction") return CacheFacts::Kind::Instruction;
  if (type == "Unified") return CacheFacts::Kind::Unified;
  return std::nullopt;
}

// Each cache of the first processor, with the number of its instances: the
// distinct sets of processors that share one, over all processors. The
// processors are taken to number their caches alike (index2 is L2 on each).
std::vector<CacheFacts> Caches(const CpuFolder& cpus, const std::vector<uint32_t>& online) {
  std::vector<CacheFacts> caches;
  if (online.empty()) return caches;
  const std::string first = "cpu" + std::to_string(online.front()) + "/cache";
  for (const std::string& index : cpus.Entries(first)) {
    if (!index.starts_with("index")) continue;
    std::string folder = first + "/";
    folder += index;
    const auto level = cpus.Number<uint32_t>(folder + "/level");
    const auto kind = CacheKindOf(cpus.Line(folder + "/type").value_or(""));
    const auto bytes = ParseCacheSize(cpus.Line(folder + "/size").value_or(""));
    if (!level || !kind || !bytes || *bytes == 0) continue;
    CacheFacts cache;
    cache.level = *level;
    cache.kind = *kind;
    cache.bytes = *bytes;
    cache.instances =
        DistinctSets(cpus, online, {"cache/" + index + "/shared_cpu_list"}).value_or(0);
    caches.push_back(cache);
  }
  std::sort(caches.begin(), caches.end(), [](const CacheFacts& a, const CacheFacts& b) {
    return std::pair(a.level, a.kind) < std::pair(b.level, b.kind);
  });
  return caches;
}

// The highest of a value in kHz over the clock policies, in MHz.
std::optional<uint32_t> HighestPolicyMegahertz(const CpuFolder& cpus,
                                               const std::vector<std::string>& policies,
                                               const char* file) {
  std::optional<uint64_t> highest;
  for (const std::string& policy : policies) {
    const auto kilohertz = cpus.Number<uint64_t>("cpufreq/" + policy + "/" + file);
    if (kilohertz && *kilohertz > 0) highest = std::max(highest.value_or(0), *kilohertz);
    // A file the first policy lacks, its driver gives none.
    if (!highest) break;
  }
  if (!highest) return std::nullopt;
  return static_cast<uint32_t>((*highest + 500) / 1000);
}

// The cores' names, each distinct one once in the processors' order: a
// big.LITTLE chip has two kinds. From each processor's MIDR in sys where
// arm64 gives it, else from cpuinfo's first processor.
std::string ArmModel(const CpuFolder& cpus, const std::vector<uint32_t>& online,
                     uint32_t implementer, uint32_t part) {
  std::vector<std::string_view> names;
  for (const uint32_t cpu : online) {
    const auto midr =
        cpus.Number<uint64_t>("cpu" + std::to_string(cpu) + "/regs/identification/midr_el1", 16);
    if (!midr) break;
    const std::string_view name = ArmCoreName(static_cast<uint32_t>((*midr >> 24) & 0xFF),
                                              static_cast<uint32_t>((*midr >> 4) & 0xFFF));
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  }
  if (names.empty()) names.push_back(ArmCoreName(implementer, part));
  std::string model;
  for (const std::string_view name : names) {
    if (name.empty()) continue;
    if (!model.empty()) model += ", ";
    model += name;
  }
  return model;
}

}  // namespace

std::vector<uint32_t> ParseCpuList(std::string_view list) {
  std::vector<uint32_t> cpus;
  list = Trimmed(list);
  while (!list.empty()) {
    const auto comma = list.find(',');
    const std::string_view range = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    const auto dash = range.find('-');
    const auto from = NumberOf<uint32_t>(range.substr(0, dash));
    const auto to =
        dash == std::string_view::npos ? from : NumberOf<uint32_t>(range.substr(dash + 1));
    if (!from || !to || *to < *from || *to - *from > 65536) return {};
    for (uint32_t cpu = *from; cpu <= *to; ++cpu) cpus.push_back(cpu);
  }
  return cpus;
}

std::optional<uint64_t> ParseCacheSize(std::string_view size) {
  size = Trimmed(size);
  uint64_t unit = 1;
  if (!size.empty()) {
    switch (size.back()) {
      case 'K':
        unit = uint64_t{1} << 10;
        break;
      case 'M':
        unit = uint64_t{1} << 20;
        break;
      case 'G':
        unit = uint64_t{1} << 30;
        break;
      default:
        break;
    }
    if (unit != 1) size.remove_suffix(1);
  }
  const auto n = NumberOf<uint64_t>(size);
  if (!n) return std::nullopt;
  return *n * unit;
}

std::optional<uint32_t> BrandMegahertz(std::string_view model) {
  const auto at = model.rfind(" @ ");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view clock = Trimmed(model.substr(at + 3));
  if (!clock.ends_with("GHz")) return std::nullopt;
  clock.remove_suffix(3);
  double gigahertz = 0;
  const auto [end, error] = std::from_chars(clock.data(), clock.data() + clock.size(), gigahertz);
  if (error != std::errc() || end != clock.data() + clock.size() || gigahertz <= 0 ||
      gigahertz > 100)
    return std::nullopt;
  return static_cast<uint32_t>(std::lround(gigahertz * 1000));
}

std::string_view ArmImplementerName(uint32_t implementer) {
  switch (implementer) {
    case 0x41:
      return "ARM";
    case 0x42:
      return "Broadcom";
    case 0x43:
      return "Cavium";
    case 0x46:
      return "Fujitsu";
    case 0x48:
      return "HiSilicon";
    case 0x4E:
      return "NVIDIA";
    case 0x50:
      return "APM";
    case 0x51:
      return "Qualcomm";
    case 0x53:
      return "Samsung";
    case 0x56:
      return "Marvell";
    case 0x61:
      return "Apple";
    case 0x69:
      return "Intel";
    case 0x6D:
      return "Microsoft";
    case 0x70:
      return "Phytium";
    case 0xC0:
      return "Ampere";
    default:
      return {};
  }
}

std::string_view ArmCoreName(uint32_t implementer, uint32_t part) {
  if (implementer != 0x41) return {};
  switch (part) {
    case 0xB76:
      return "ARM1176";
    case 0xC07:
      return "Cortex-A7";
    case 0xC08:
      return "Cortex-A8";
    case 0xC09:
      return "Cortex-A9";
    case 0xC0F:
      return "Cortex-A15";
    case 0xD03:
      return "Cortex-A53";
    case 0xD04:
      return "Cortex-A35";
    case 0xD05:
      return "Cortex-A55";
    case 0xD07:
      return "Cortex-A57";
    case 0xD08:
      return "Cortex-A72";
    case 0xD09:
      return "Cortex-A73";
    case 0xD0A:
      return "Cortex-A75";
    case 0xD0B:
      return "Cortex-A76";
    case 0xD0C:
      return "Neoverse-N1";
    case 0xD0D:
      return "Cortex-A77";
    case 0xD40:
      return "Neoverse-V1";
    case 0xD41:
      return "Cortex-A78";
    case 0xD44:
      return "Cortex-X1";
    case 0xD46:
      return "Cortex-A510";
    case 0xD47:
      return "Cortex-A710";
    case 0xD48:
      return "Cortex-X2";
    case 0xD49:
      return "Neoverse-N2";
    case 0xD4B:
      return "Cortex-A78C";
    case 0xD4F:
      return "Neoverse-V2";
    case 0xD80:
      return "Cortex-A520";
    case 0xD81:
      return "Cortex-A720";
    case 0xD82:
      return "Cortex-X4";
    default:
      return {};
  }
}

ProcessorFacts ReadProcessorFacts(const std::string& root) {
  const CpuFolder cpus(root + "/sys/devices/system/cpu");
  const std::optional<std::string> block = FirstCpuInfoBlock(root + "/proc/cpuinfo");
  const std::vector<uint32_t> online = ParseCpuList(cpus.Line("online").value_or(""));
  if (!block && online.empty())
    throw RuntimeError("Neither /proc/cpuinfo nor /sys/devices/system/cpu can be read");
  const Fields first = block ? FieldsOf(*block) : Fields();

  ProcessorFacts facts;
  const std::string_view implementer = Field(first, "CPU implementer");
  if (!implementer.empty()) {
    const uint32_t code = NumberOf<uint32_t>(implementer, 16).value_or(0);
    facts.vendor = ArmImplementerName(code);
    facts.model =
        ArmModel(cpus, online, code, NumberOf<uint32_t>(Field(first, "CPU part"), 16).value_or(0));
  } else {
    facts.vendor = Field(first, "vendor_id");
  }
  // 32-bit Arm kernels name the architecture ("ARMv7 Processor rev 3"):
  // only where the core is not known by name.
  if (facts.model.empty()) facts.model = Field(first, "model name");

  if (!online.empty()) {
    facts.logicalProcessors = static_cast<uint32_t>(online.size());
    facts.packages =
        DistinctSets(cpus, online, {"topology/package_cpus_list", "topology/core_siblings_list"});
    facts.cores =
        DistinctSets(cpus, online, {"topology/core_cpus_list", "topology/thread_siblings_list"});
  }
  if (!facts.packages || !facts.cores || !facts.logicalProcessors) {
    // No topology in sys (an old kernel): the whole cpuinfo, once.
    const std::string all = ReadSmallFile(root + "/proc/cpuinfo").value_or("");
    std::set<std::string_view> packages;
    std::set<std::pair<std::string_view, std::string_view>> cores;
    uint32_t processors = 0;
    std::size_t at = 0;
    while (at < all.size()) {
      const auto end = all.find("\n\n", at);
      const Fields fields = FieldsOf(std::string_view(all).substr(at, end - at));
      at = end == std::string::npos ? all.size() : end + 2;
      if (Field(fields, "processor").empty()) continue;
      ++processors;
      const std::string_view package = Field(fields, "physical id");
      const std::string_view core = Field(fields, "core id");
      if (!package.empty()) packages.insert(package);
      if (!package.empty() && !core.empty()) cores.emplace(package, core);
    }
    if (!facts.logicalProcessors && processors > 0) facts.logicalProcessors = processors;
    if (!facts.packages && !packages.empty())
      facts.packages = static_cast<uint32_t>(packages.size());
    if (!facts.cores && !cores.empty()) facts.cores = static_cast<uint32_t>(cores.size());
  }

  // The clocks as the frequency driver tells them.
  std::vector<std::string> policies;
  for (std::string& name : cpus.Entries("cpufreq"))
    if (name.starts_with("policy")) policies.push_back(std::move(name));
  facts.maximumMegahertz = HighestPolicyMegahertz(cpus, policies, "cpuinfo_max_freq");
  // The base clock is the same on each core of a kind; a hybrid chip's is
  // quoted for its performance cores, which come first.
  if (!policies.empty())
    facts.baseMegahertz = HighestPolicyMegahertz(cpus, {policies.front()}, "base_frequency");
  if (!facts.baseMegahertz && !online.empty()) {
    // The firmware's nominal clock, in MHz, where it describes the
    // processor's performance levels (ACPI CPPC).
    const auto nominal =
        cpus.Number<uint32_t>("cpu" + std::to_string(online.front()) + "/acpi_cppc/nominal_freq");
    if (nominal && *nominal > 0) facts.baseMegahertz = nominal;
  }
  // Intel's brand string names the rated clock.
  if (!facts.baseMegahertz && facts.vendor == "GenuineIntel")
    facts.baseMegahertz = BrandMegahertz(facts.model);
  // Without a frequency driver nothing scales the clock: cpuinfo's is then
  // the one the kernel measured at start, as Windows' ~MHz is (what a
  // virtual machine is given).
  if (!facts.baseMegahertz && policies.empty()) {
    double megahertz = 0;
    const std::string_view measured = Field(first, "cpu MHz");
    if (std::from_chars(measured.data(), measured.data() + measured.size(), megahertz).ec ==
            std::errc{} &&
        megahertz >= 1 && megahertz < 100000)
      facts.baseMegahertz = static_cast<uint32_t>(std::lround(megahertz));
  }

  facts.caches = Caches(cpus, online);

  // x86 lists its extensions as flags (the kernel takes VMX off where the
  // firmware disabled it); other processors tell none.
  const std::string_view flags = Field(first, "flags");
  if (!flags.empty()) {
    facts.virtualization = HasWord(flags, "vmx")   ? "VT-x"
                           : HasWord(flags, "svm") ? "AMD-V"
                                                   : "None";
  }
  return facts;
}

}  // namespace lx

namespace {

class LinuxProcessor final : public lx::Answers<ProcessorTopic> {
public:
  using Answers::Answers;
  ProcessorFacts ReadProcessor() override { return lx::ReadProcessorFacts(""); }
};

}  // namespace

std::unique_ptr<ProcessorTopic> lx::MakeProcessor(LinuxPlatform& os) {
  return std::make_unique<LinuxProcessor>(os);
}

}  // namespace veyrant
