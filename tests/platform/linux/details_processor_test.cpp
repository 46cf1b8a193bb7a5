// [Processor] on Linux: this machine against lscpu, and on fixture trees the
// machines it cannot be (an Arm board, a laptop with its frequency driver,
// a desktop with two L3 caches).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "linux/linux_platform.h"
#include "linux/processor_readers.h"
#include "shell.h"

namespace veyrant {
namespace {

using testing::Output;
using testing::Shell;

std::string Fixture(const std::string& name) { return std::string(VEYRANT_FIXTURES "/") + name; }

std::string Shown(const std::optional<uint32_t>& n) { return n ? std::to_string(*n) : "-"; }

std::string Shown(const CacheFacts& c) {
  const char* kinds[] = {"Data", "Instruction", "Unified"};
  return "L" + std::to_string(c.level) + " " + kinds[static_cast<int>(c.kind)] + " " +
         std::to_string(c.bytes) + " x" + std::to_string(c.instances);
}

// The record as lines, so that a difference shows in the failure.
std::string Shown(const ProcessorFacts& f) {
  std::string s = "model " + f.model + "\nvendor " + f.vendor + "\npackages " + Shown(f.packages) +
                  "\ncores " + Shown(f.cores) + "\nlogical " + Shown(f.logicalProcessors) +
                  "\nbase " + Shown(f.baseMegahertz) + "\nmaximum " + Shown(f.maximumMegahertz) +
                  "\n";
  for (const CacheFacts& c : f.caches) s += Shown(c) + "\n";
  return s + "virtualization " + f.virtualization + "\n";
}

// A field of lscpu's summary, empty when it has none.
std::string Lscpu(const std::string& field) {
  return Output("LC_ALL=C lscpu | sed -n 's/^" + field + ": *//p'");
}

uint32_t Distinct(const std::string& column) {
  return static_cast<uint32_t>(
      std::stoul(Output("LC_ALL=C lscpu -p=" + column + " | grep -v '^#' | sort -u | wc -l")));
}

TEST(ProcessorDetails, ThisMachineAsLscpuSeesIt) {
  LinuxPlatform os;
  const ProcessorFacts facts = os.ReadProcessor();
  EXPECT_EQ(facts.model, Lscpu("Model name"));
  EXPECT_EQ(facts.vendor, Lscpu("Vendor ID"));
  EXPECT_EQ(facts.packages, Distinct("SOCKET"));
  EXPECT_EQ(facts.cores, Distinct("CORE"));
  EXPECT_EQ(facts.logicalProcessors, Distinct("CPU"));
  const std::string maximum = Lscpu("CPU max MHz");
  if (maximum.empty()) {
    EXPECT_EQ(facts.maximumMegahertz, std::nullopt);
  } else {
    EXPECT_EQ(facts.maximumMegahertz, static_cast<uint32_t>(std::lround(std::stod(maximum))));
  }
  // Without a frequency driver (this virtual machine) nothing scales the
  // clock, and the base clock is the one the kernel measured, as lscpu's
  // "CPU MHz" or cpuinfo's first "cpu MHz".
  if (Shell("ls -d /sys/devices/system/cpu/cpufreq/policy* /sys/devices/system/cpu/cpu0/acpi_cppc "
            "2>/dev/null")
          .out.empty() &&
      facts.vendor != "GenuineIntel") {
    const std::string measured =
        Shell("awk -F': ' '/^cpu MHz/ {print $2; exit}' /proc/cpuinfo").out;
    ASSERT_FALSE(measured.empty());
    EXPECT_EQ(facts.baseMegahertz, static_cast<uint32_t>(std::lround(std::stod(measured))));
  }

  // lscpu -C: each cache's size, and all its instances' together.
  std::string expected;
  std::istringstream lines(
      Shell("LC_ALL=C lscpu -C=NAME,ONE-SIZE,ALL-SIZE --bytes | tail -n +2").out);
  for (std::string name, one, all; lines >> name >> one >> all;) {
    const uint64_t bytes = std::stoull(one);
    const char* kind = name.ends_with("d")   ? "Data"
                       : name.ends_with("i") ? "Instruction"
                                             : "Unified";
    expected += name.substr(0, 2) + " " + kind + " " + one + " x" +
                std::to_string(std::stoull(all) / bytes) + "\n";
  }
  std::string caches;
  for (const CacheFacts& c : facts.caches) caches += Shown(c) + "\n";
  EXPECT_EQ(caches, expected);

  // lscpu names the extension the processor offers; inside a virtual
  // machine it is often hidden, and then there is none.
  const std::string offered = Lscpu("Virtualization");
  if (Output("uname -m") == "x86_64") {
    EXPECT_EQ(facts.virtualization, offered.empty() ? "None" : offered);
  }
}

TEST(ProcessorDetails, MachinesOfFixtureTrees) {
  struct Case {
    const char* fixture;
    const char* expected;
  } cases[] = {
      {"details-raspberry-pi-4",
       // Arm's core by its part number; no base clock, and no extensions told.
       "model Cortex-A72\nvendor ARM\npackages 1\ncores 4\nlogical 4\nbase -\nmaximum 1800\n"
       "L1 Data 32768 x4\nL1 Instruction 49152 x4\nL2 Unified 1048576 x1\nvirtualization \n"},
      {"details-laptop-uefi-secure-boot",
       // Two threads a core; intel_pstate tells the base clock.
       "model Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz\nvendor GenuineIntel\npackages 1\n"
       "cores 4\nlogical 8\nbase 1900\nmaximum 4200\nL1 Data 32768 x4\n"
       "L1 Instruction 32768 x4\nL2 Unified 262144 x4\nL3 Unified 8388608 x1\n"
       "virtualization VT-x\n"},
      {"details-desktop-bios-placeholders",
       // Two core complexes, an L3 cache each; the base clock from ACPI.
       "model AMD Ryzen 5 3600 6-Core Processor\nvendor AuthenticAMD\npackages 1\ncores 6\n"
       "logical 12\nbase 3600\nmaximum 4208\nL1 Data 32768 x6\nL1 Instruction 32768 x6\n"
       "L2 Unified 524288 x6\nL3 Unified 16777216 x2\nvirtualization AMD-V\n"},
      {"details-vm-without-dmi",
       // No frequency driver: cpuinfo's "cpu MHz" is no base clock. The
       // hypervisor hides AMD-V.
       "model AMD EPYC\nvendor AuthenticAMD\npackages 1\ncores 2\nlogical 2\nbase 2596\n"
       "maximum -\nL1 Data 49152 x2\nL1 Instruction 32768 x2\nL2 Unified 1048576 x2\n"
       "L3 Unified 33554432 x1\nvirtualization None\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Shown(lx::ReadProcessorFacts(Fixture(c.fixture))), c.expected) << c.fixture;
}

TEST(ProcessorDetails, NoSourceAtAllIsAnError) {
  const auto empty = testing::TempFolder("no-processor");
  EXPECT_THROW(lx::ReadProcessorFacts(empty.string()), RuntimeError);
  std::filesystem::remove_all(empty);
}

TEST(ProcessorDetails, ListsSizesAndBrandClocks) {
  EXPECT_EQ(lx::ParseCpuList("0-3,8,10-11\n"), (std::vector<uint32_t>{0, 1, 2, 3, 8, 10, 11}));
  EXPECT_EQ(lx::ParseCpuList("5"), (std::vector<uint32_t>{5}));
  EXPECT_EQ(lx::ParseCpuList("3-1"), std::vector<uint32_t>{}) << "a range backwards is no list";
  EXPECT_EQ(lx::ParseCpuList(""), std::vector<uint32_t>{});

  EXPECT_EQ(lx::ParseCacheSize("48K"), 49152u);
  EXPECT_EQ(lx::ParseCacheSize("1M\n"), 1048576u);
  EXPECT_EQ(lx::ParseCacheSize("512"), 512u);
  EXPECT_EQ(lx::ParseCacheSize("K"), std::nullopt);

  struct Case {
    const char* model;
    std::optional<uint32_t> megahertz;
  } cases[] = {
      {"Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz", 1900},
      {"Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz", 2400},
      {"Intel(R) Pentium(R) 4 CPU 3.00GHz", std::nullopt},  // no "@": not the rated clock's form
      {"12th Gen Intel(R) Core(TM) i7-1260P", std::nullopt},
      {"AMD Ryzen 5 3600 6-Core Processor", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(lx::BrandMegahertz(c.model), c.megahertz) << c.model;
}

}  // namespace
}  // namespace veyrant
