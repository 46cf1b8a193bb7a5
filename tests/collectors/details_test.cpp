// The details' sections through the fake: every line a record can give, in
// its order, the lines of what the system does not tell left out, and a
// source that cannot be read as the section's error line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collectors/collectors.h"
#include "fake_platform.h"

namespace veyrant {
namespace {

using testing::FakePlatform;

std::string Collected(const NamedCollector& collector,
                      const std::function<void(FakePlatform&)>& machine) {
  FakePlatform os;
  machine(os);
  ReportState state;
  return testing::RunCollector(os, state, collector);
}

TEST(Details, ProcessorLinesInOrderAndOnlyWhatIsTold) {
  const auto full = [](FakePlatform& os) {
    os.answer.ReadProcessor = [] {
      ProcessorFacts p;
      p.model = "AMD EPYC 7B12 64-Core Processor";
      p.vendor = "AuthenticAMD";
      p.packages = 1;
      p.cores = 8;
      p.logicalProcessors = 16;
      p.baseMegahertz = 2250;
      p.maximumMegahertz = 3300;
      p.caches = {{1, CacheFacts::Kind::Data, 32768, 8},
                  {1, CacheFacts::Kind::Instruction, 32768, 8},
                  {2, CacheFacts::Kind::Unified, 524288, 8},
                  {3, CacheFacts::Kind::Unified, 16777216, 1},
                  {4, CacheFacts::Kind::Unified, 0, 1}};
      p.virtualization = "AMD-V";
      return p;
    };
  };
  EXPECT_EQ(Collected(Get_Processor, full),
            "Model = AMD EPYC 7B12 64-Core Processor\r\n"
            "Vendor = AuthenticAMD\r\n"
            "Packages = 1\r\n"
            "Cores = 8\r\n"
            "Logical Processors = 16\r\n"
            "Base Clock = 2250 MHz\r\n"
            "Maximum Clock = 3300 MHz\r\n"
            "L1 Data Cache = 32 KiB, 8 instances\r\n"
            "L1 Instruction Cache = 32 KiB, 8 instances\r\n"
            "L2 Cache = 512 KiB, 8 instances\r\n"
            "L3 Cache = 16 MiB\r\n"
            "Virtualization = AMD-V\r\n");
  EXPECT_EQ(Collected(Get_Processor,
                      [](FakePlatform& os) {
                        os.answer.ReadProcessor = [] { return ProcessorFacts{}; };
                      }),
            "")
      << "nothing told, no line, and no 'Model = ' with nothing";
  EXPECT_EQ(Collected(Get_Processor,
                      [](FakePlatform& os) {
                        os.answer.ReadProcessor = testing::Raises("no /proc/cpuinfo");
                      }),
            "Error Get_Processor\r\n");
  EXPECT_EQ(Collected(Get_Processor, [](FakePlatform&) {}), "Error Get_Processor\r\n")
      << "a system that does not offer the details";
}

TEST(Details, GraphicsAdaptersThenOutputsThenTheServer) {
  EXPECT_EQ(Collected(Get_Graphics,
                      [](FakePlatform& os) {
                        os.answer.ReadGraphics = [] {
                          GraphicsFacts g;
                          g.adapters = {{"0000:00:02.0", "Intel Corporation", "Alder Lake-P GT2",
                                         "i915", std::nullopt},
                                        {"0000:01:00.0", "NVIDIA Corporation", "GA107M", "",
                                         uint64_t{4} << 30}};
                          g.outputs = {{"eDP-1", 2560, 1600, 165.0, 150},
                                       {"HDMI-1", 1920, 1080, 59.94, std::nullopt},
                                       {"DP-2", 0, 0, 0.0, std::nullopt}};
                          g.displayServer = "Wayland";
                          return g;
                        };
                      }),
            "Adapter 0000:00:02.0:\r\n"
            "\tVendor = Intel Corporation\r\n"
            "\tModel = Alder Lake-P GT2\r\n"
            "\tDriver = i915\r\n"
            "Adapter 0000:01:00.0:\r\n"
            "\tVendor = NVIDIA Corporation\r\n"
            "\tModel = GA107M\r\n"
            "\tVideo Memory = 4 GiB\r\n"
            "Output eDP-1:\r\n"
            "\tResolution = 2560 x 1600\r\n"
            "\tRefresh Rate = 165 Hz\r\n"
            "\tScale = 150%\r\n"
            "Output HDMI-1:\r\n"
            "\tResolution = 1920 x 1080\r\n"
            "\tRefresh Rate = 59.94 Hz\r\n"
            "Output DP-2:\r\n"
            "Display Server = Wayland\r\n");
}

TEST(Details, DisksAsBlocksWithTheirKind) {
  EXPECT_EQ(Collected(Get_Disks,
                      [](FakePlatform& os) {
                        os.answer.ReadDisks = [] {
                          return std::vector<DiskFacts>{
                              {"/dev/nvme0n1", "Samsung SSD 980 1TB", 1000204886016,
                               DiskFacts::Kind::Nvme, "S64ANS0T123456"},
                              {"/dev/sda", "", uint64_t{16} << 30, DiskFacts::Kind::Usb, ""},
                              {"/dev/vda", "", std::nullopt, DiskFacts::Kind::Unknown, ""}};
                        };
                      }),
            "Disk /dev/nvme0n1:\r\n"
            "\tModel = Samsung SSD 980 1TB\r\n"
            "\tSize = 931.5 GiB (1000204886016 bytes)\r\n"
            "\tKind = NVMe\r\n"
            "\tSerial = S64ANS0T123456\r\n"
            "Disk /dev/sda:\r\n"
            "\tSize = 16 GiB\r\n"
            "\tKind = USB\r\n"
            "Disk /dev/vda:\r\n"
            "\tKind = Unknown\r\n");
}

TEST(Details, BatteriesTheirHealthAndTheAdapter) {
  struct Case {
    PowerFacts power;
    std::string expected;
    std::string why;
  };
  BatteryFacts energy{"BAT0", 87, BatteryFacts::State::Charging, 45200, 50000, false};
  BatteryFacts charge{"BAT1", 100, BatteryFacts::State::Full, 3100, 0, true};
  BatteryFacts bare{"BAT2", std::nullopt, BatteryFacts::State::Unknown, 0, std::nullopt, false};
  const Case cases[] = {
      {{{energy, charge}, true},
       "Battery BAT0:\r\n"
       "\tCharge = 87%\r\n"
       "\tState = Charging\r\n"
       "\tFull Capacity = 45200 mWh\r\n"
       "\tDesign Capacity = 50000 mWh\r\n"
       "\tHealth = 90%\r\n"
       "Battery BAT1:\r\n"
       "\tCharge = 100%\r\n"
       "\tState = Full\r\n"
       "\tFull Capacity = 3100 mAh\r\n"
       "\tDesign Capacity = 0 mAh\r\n"
       "Power Adapter = Online\r\n",
       "two batteries; a design capacity of 0 gives no health"},
      {{{bare}, false},
       "Battery BAT2:\r\n\tState = Unknown\r\n\tFull Capacity = 0 mWh\r\nPower Adapter = "
       "Offline\r\n",
       "a battery that tells little"},
      {{{}, true}, "No battery\r\nPower Adapter = Online\r\n", "a desktop"},
      {{{}, std::nullopt}, "No battery\r\n", "nothing told of an adapter"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(
        Collected(Get_Battery,
                  [&](FakePlatform& os) { os.answer.ReadPower = [&] { return test.power; }; }),
        test.expected)
        << test.why;
  }
}

TEST(Details, MachineAndSession) {
  EXPECT_EQ(Collected(Get_Machine,
                      [](FakePlatform& os) {
                        os.answer.ReadMachine = [] {
                          MachineFacts m;
                          m.maker = "LENOVO";
                          m.product = "21CB";
                          m.serialNumber = "PF3ABCDE";
                          m.uuid = "4c4c4544-0042-3510-8052-b4c04f4e4b33";
                          m.firmwareVendor = "LENOVO";
                          m.firmwareVersion = "N3AET72W (1.37 )";
                          m.firmwareDate = "03/14/2023";
                          m.bootMode = "UEFI";
                          m.secureBoot = true;
                          m.chassis = "Notebook";
                          m.virtualMachine = "None";
                          m.container = "None";
                          return m;
                        };
                      }),
            "Maker = LENOVO\r\n"
            "Product = 21CB\r\n"
            "Serial Number = PF3ABCDE\r\n"
            "UUID = 4c4c4544-0042-3510-8052-b4c04f4e4b33\r\n"
            "Firmware Vendor = LENOVO\r\n"
            "Firmware Version = N3AET72W (1.37 )\r\n"
            "Firmware Date = 03/14/2023\r\n"
            "Boot Mode = UEFI\r\n"
            "Secure Boot = Yes\r\n"
            "Chassis = Notebook\r\n"
            "Virtual Machine = None\r\n"
            "Container = None\r\n");
  EXPECT_EQ(Collected(Get_Machine,
                      [](FakePlatform& os) {
                        os.answer.ReadMachine = [] {
                          MachineFacts m;
                          m.virtualMachine = "KVM";
                          m.container = "None";
                          m.wineVersion = "8.0";
                          return m;
                        };
                      }),
            "Virtual Machine = KVM\r\nContainer = None\r\nWine = 8.0\r\n")
      << "Wine beside the host's hypervisor";
  EXPECT_EQ(Collected(Get_Session,
                      [](FakePlatform& os) {
                        os.answer.ReadSession = [] {
                          return SessionFacts{"", "", "", "Windows 10 Pro", "explorer.exe"};
                        };
                      }),
            "Edition = Windows 10 Pro\r\nShell = explorer.exe\r\n");
}

}  // namespace
}  // namespace veyrant
