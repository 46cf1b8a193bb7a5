// The records of the details topics: what the system tells of the processor,
// the graphics, the disks, the batteries, the machine and the session. A
// backend fills what it can read; an empty text or an empty optional is a
// fact the system does not tell, which the report leaves out. A source that
// cannot be read at all raises RuntimeError, so its section shows its error
// line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veyrant {

// One level and kind of cache, the size of one instance.
struct CacheFacts {
  uint32_t level = 0;  // 1, 2, 3...
  enum class Kind : uint8_t { Data, Instruction, Unified } kind = Kind::Unified;
  uint64_t bytes = 0;
  uint32_t instances = 0;  // 0: not told
};

struct ProcessorFacts {
  std::string model;   // "AMD EPYC 7B12 64-Core Processor"
  std::string vendor;  // the CPUID vendor: "AuthenticAMD", "GenuineIntel"
  std::optional<uint32_t> packages;
  std::optional<uint32_t> cores;  // physical, all packages
  std::optional<uint32_t> logicalProcessors;
  std::optional<uint32_t> baseMegahertz;
  std::optional<uint32_t> maximumMegahertz;
  std::vector<CacheFacts> caches;  // by level, data before instruction
  // "VT-x", "AMD-V", or "None" when the processor has neither; empty when
  // not told.
  std::string virtualization;
};

struct GraphicsAdapterFacts {
  std::string id;  // what tells it apart and stays: a PCI address, a device name
  std::string vendor;
  std::string model;
  std::string driver;
  std::optional<uint64_t> videoMemoryBytes;
};

struct DisplayOutputFacts {
  std::string name;  // "HDMI-1", "\\.\DISPLAY1"
  uint32_t width = 0;
  uint32_t height = 0;
  std::optional<double> refreshHertz;
  std::optional<uint32_t> scalePercent;  // 100, 125, 200
};

struct GraphicsFacts {
  std::vector<GraphicsAdapterFacts> adapters;
  std::vector<DisplayOutputFacts> outputs;  // the connected ones
  // "X11", "Wayland" or "None"; empty where the question has no answer
  // (Windows).
  std::string displayServer;
};

struct DiskFacts {
  std::string device;  // "/dev/nvme0n1", "\\.\PhysicalDrive0"
  std::string model;
  std::optional<uint64_t> sizeBytes;
  enum class Kind : uint8_t { Unknown, Nvme, Ssd, Rotating, Usb, Virtual } kind = Kind::Unknown;
  std::string serial;
};

struct BatteryFacts {
  std::string name;  // "BAT0", "Battery 1"
  std::optional<uint32_t> chargePercent;
  enum class State : uint8_t {
    Unknown,
    Charging,
    Discharging,
    Full,
    NotCharging
  } state = State::Unknown;
  // Capacities in the battery's own unit: milliwatt hours, or milliamp hours
  // where it counts charge.
  std::optional<uint64_t> fullCapacity;
  std::optional<uint64_t> designCapacity;
  bool capacityInMilliampHours = false;
};

struct PowerFacts {
  std::vector<BatteryFacts> batteries;
  std::optional<bool> adapterOnline;
};

struct MachineFacts {
  std::string maker;
  std::string product;
  std::string serialNumber;  // identities: hidden by redaction
  std::string uuid;
  std::string assetTag;
  std::string firmwareVendor;
  std::string firmwareVersion;
  std::string firmwareDate;  // as the firmware writes it
  std::string bootMode;      // "UEFI" or "BIOS"
  std::optional<bool> secureBoot;
  std::string chassis;         // "Desktop", "Notebook", ... as SMBIOS names it
  std::string virtualMachine;  // "KVM", "VMware"...; "None" when bare metal
  std::string container;       // "Docker", "LXC"...; "None" when in none
  std::string wineVersion;     // only under Wine: "8.0"
};

struct SessionFacts {
  std::string desktop;        // "GNOME", "KDE"
  std::string windowManager;  // or compositor: "Mutter", "KWin", "sway"
  std::string sessionType;    // "X11", "Wayland", "TTY"
  std::string edition;        // Windows: "Windows 10 Pro"
  std::string shell;          // Windows: "explorer.exe"
};

}  // namespace veyrant
