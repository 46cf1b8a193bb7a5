// [Graphics]: the adapters (the display-class PCI functions and the DRM
// cards of sys, named from udev's hardware database, else pci.ids), the
// connected outputs and the display server (the run's display helper,
// which [Screen] asks too).
#include <libudev.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "linux/graphics_readers.h"
#include "linux/linux_platform.h"
#include "linux/run_sources.h"
#include "posix/dynamic_library.h"

namespace veyrant {

namespace lx {

namespace {

namespace fs = std::filesystem;

struct Udev {
  DynamicLibrary lib{VEYRANT_SONAME_UDEV};
  VEYRANT_BOUND(make, lib, udev_new);
  VEYRANT_BOUND(release, lib, udev_unref);
  VEYRANT_BOUND(hwdbNew, lib, udev_hwdb_new);
  VEYRANT_BOUND(hwdbRelease, lib, udev_hwdb_unref);
  VEYRANT_BOUND(hwdbProperties, lib, udev_hwdb_get_properties_list_entry);
  VEYRANT_BOUND(next, lib, udev_list_entry_get_next);
  VEYRANT_BOUND(name, lib, udev_list_entry_get_name);
  VEYRANT_BOUND(value, lib, udev_list_entry_get_value);
  bool ok = lib.Complete();
};

const Udev& UdevLibrary() {
  static const Udev udev;
  return udev;
}

std::optional<uint64_t> NumberFile(const std::string& path) {
  const auto text = ReadFirstLine(path);
  if (!text) return std::nullopt;
  uint64_t value = 0;
  const char* end = text->data() + text->size();
  const auto [rest, error] = std::from_chars(text->data(), end, value);
  if (error != std::errc() || rest == text->data()) return std::nullopt;
  return value;
}

std::optional<uint32_t> HexNumberFile(const std::string& path) {
  auto text = ReadFirstLine(path);
  if (!text) return std::nullopt;
  std::string_view digits(*text);
  if (digits.starts_with("0x")) digits.remove_prefix(2);
  uint32_t value = 0;
  const auto [rest, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (error != std::errc() || rest == digits.data()) return std::nullopt;
  return value;
}

std::string DriverOf(const fs::path& device) {
  std::error_code error;
  return fs::read_symlink(device / "driver", error).filename().string();
}

// A PCI function's record; its DRM card may name a better driver.
AdapterRecord PciAdapter(const fs::path& function, const std::string& address) {
  AdapterRecord adapter;
  adapter.id = address;
  const auto vendor = HexNumberFile((function / "vendor").string());
  const auto device = HexNumberFile((function / "device").string());
  if (vendor && device && *vendor <= 0xFFFF && *device <= 0xFFFF)
    adapter.pci = PciId{static_cast<uint16_t>(*vendor), static_cast<uint16_t>(*device)};
  adapter.driver = DriverOf(function);
  // amdgpu tells its own memory; the others tell none, and a BAR's size is
  // a window onto it, not its size.
  adapter.videoMemoryBytes = NumberFile((function / "mem_info_vram_total").string());
  return adapter;
}

}  // namespace

std::vector<AdapterRecord> GraphicsAdapters(const std::string& root) {
  const fs::path functions = root + "/sys/bus/pci/devices";
  std::vector<AdapterRecord> adapters;
  std::vector<std::string> addresses = FolderEntries(functions.string());
  std::sort(addresses.begin(), addresses.end());
  for (const std::string& address : addresses) {
    const auto type = HexNumberFile((functions / address / "class").string());
    if (type && (*type >> 16) == 0x03) adapters.push_back(PciAdapter(functions / address, address));
  }
  std::vector<AdapterRecord> offPci;
  for (const DrmCard& card : DrmCards(root)) {
    if (card.pciAddress.empty()) {
      AdapterRecord& adapter = offPci.emplace_back();
      adapter.id = "/dev/dri/" + card.card;
      adapter.driver = card.driver;
      continue;
    }
    auto found = std::find_if(adapters.begin(), adapters.end(),
                              [&](const AdapterRecord& a) { return a.id == card.pciAddress; });
    // A card on a function of another class is an adapter all the same.
    if (found == adapters.end()) {
      adapters.push_back(PciAdapter(card.pciFolder, card.pciAddress));
      found = std::prev(adapters.end());
    }
    // Below the function (virtio-gpu) the function's driver is only the
    // bus's (virtio-pci); the card's is the one that draws.
    if (card.belowPci && !card.driver.empty()) found->driver = card.driver;
  }
  std::sort(adapters.begin(), adapters.end(),
            [](const AdapterRecord& a, const AdapterRecord& b) { return a.id < b.id; });
  adapters.insert(adapters.end(), offPci.begin(), offPci.end());
  return adapters;
}

std::vector<PciNames> HwdbPciNames(const std::vector<PciId>& ids) {
  std::vector<PciNames> names(ids.size());
  if (ids.empty()) return names;
  const Udev& lib = UdevLibrary();
  if (!lib.ok) return names;
  struct udev* context = lib.make();
  if (context == nullptr) return names;
  if (udev_hwdb* hwdb = lib.hwdbNew(context)) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // The function's own ids, without its subsystem's: the names lspci
      // shows, not a board maker's.
      char modalias[32];
      std::snprintf(modalias, sizeof modalias, "pci:v%08Xd%08X", ids[i].vendor, ids[i].device);
      for (udev_list_entry* entry = lib.hwdbProperties(hwdb, modalias, 0); entry != nullptr;
           entry = lib.next(entry)) {
        const std::string_view key = lib.name(entry);
        const char* value = lib.value(entry);
        if (value == nullptr) continue;
        if (key == "ID_VENDOR_FROM_DATABASE") names[i].vendor = value;
        if (key == "ID_MODEL_FROM_DATABASE") names[i].device = value;
      }
    }
    lib.hwdbRelease(hwdb);
  }
  lib.release(context);
  return names;
}

}  // namespace lx

namespace {

class LinuxGraphics final : public lx::Answers<GraphicsTopic> {
public:
  using Answers::Answers;
  GraphicsFacts ReadGraphics() override;
};

}  // namespace

std::unique_ptr<GraphicsTopic> lx::MakeGraphics(LinuxPlatform& os) {
  return std::make_unique<LinuxGraphics>(os);
}

GraphicsFacts LinuxGraphics::ReadGraphics() {
  GraphicsFacts facts;
  const std::vector<lx::AdapterRecord> adapters = lx::GraphicsAdapters("");
  // pci.ids where [Screen] read it already, so both name the adapter alike;
  // else udev's database, and pci.ids only for what it lacks.
  const bool fileRead = lx::PciNamesAtHand();
  std::vector<lx::PciId> ids;
  if (!fileRead)
    for (const lx::AdapterRecord& adapter : adapters)
      if (adapter.pci) ids.push_back(*adapter.pci);
  const std::vector<lx::PciNames> known = lx::HwdbPciNames(ids);
  std::size_t next = 0;
  for (const lx::AdapterRecord& adapter : adapters) {
    GraphicsAdapterFacts& shown = facts.adapters.emplace_back();
    shown.id = adapter.id;
    shown.driver = adapter.driver;
    shown.videoMemoryBytes = adapter.videoMemoryBytes;
    if (!adapter.pci) continue;
    lx::PciNames names = fileRead ? lx::PciNames{} : known[next++];
    if (names.vendor.empty() || names.device.empty()) {
      const lx::PciNames file = lx::LibpciNames(*adapter.pci);
      if (names.vendor.empty()) names.vendor = file.vendor;
      if (names.device.empty()) names.device = file.device;
    }
    shown.vendor = std::move(names.vendor);
    shown.model = std::move(names.device);
  }
  const auto sources = Sources();
  // A display that did not answer in time is no server that answered: the
  // adapters stand all the same.
  const auto& display = sources->Display();
  if (display) facts.outputs = display->outputs;
  facts.displayServer = !display                      ? "None"
                        : display->compositorAnswered ? "Wayland"
                        : display->xAnswered          ? "X11"
                                                      : "None";
  return facts;
}

}  // namespace veyrant
