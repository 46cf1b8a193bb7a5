// What [Graphics] and [Session] read, as functions of the file system root
// (or of the texts already read), so each runs on a fixture tree as on the
// machine; the topics pass the real root, "". [Screen] shares the DRM cards
// and the PCI database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linux/readers.h"

namespace veyrant::lx {

// ---- [Graphics] ----

// One DRM card (cardN, not its connectors) and the PCI function it belongs
// to: the card's own device, or the one its device sits below (virtio-gpu).
struct DrmCard {
  std::string card;          // card0
  std::string driver;        // the driver bound to the card's own device
  std::string pciAddress;    // 0000:00:02.0; empty off PCI
  std::string pciFolder;     // the function's folder in sys
  bool belowPci = false;     // the card's device is not the PCI function itself
  std::optional<PciId> pci;  // the function's ids, where they read
};
// The cards in number order.
std::vector<DrmCard> DrmCards(const std::string& root);

// A display adapter before its names: the display-class PCI functions
// (class 0x03xxxx) and the DRM cards, one record each.
struct AdapterRecord {
  std::string id;  // the PCI address, else the card's device node
  std::optional<PciId> pci;
  std::string driver;
  std::optional<uint64_t> videoMemoryBytes;  // only where the driver tells it
};
// The PCI ones by address, then the cards off PCI in number order.
std::vector<AdapterRecord> GraphicsAdapters(const std::string& root);

struct PciNames {
  std::string vendor;
  std::string device;
};
// Names from udev's hardware database (ID_VENDOR_FROM_DATABASE,
// ID_MODEL_FROM_DATABASE), one lookup for all: cheap, as it is mapped and
// indexed. Empty names where it has none (no database at all, too).
std::vector<PciNames> HwdbPciNames(const std::vector<PciId>& ids);
// The same from pci.ids through libpci, which reads the whole file first
// (about 4 ms), once for the process.
PciNames LibpciNames(PciId id);
// True once this process has read pci.ids ([Screen] names its adapter so):
// its names then cost nothing.
bool PciNamesAtHand();

// ---- [Session] ----

// The first desktop XDG_CURRENT_DESKTOP lists, else DESKTOP_SESSION (the
// last part of one given as a path).
std::string DesktopOf(std::string_view currentDesktop, std::string_view desktopSession);
// XDG_SESSION_TYPE as the report names it; else what answered.
std::string SessionTypeOf(std::string_view sessionType, bool compositorAnswered, bool xAnswered);
// The compositor a Wayland desktop is always run by, from the first name of
// XDG_CURRENT_DESKTOP; empty where the desktop does not settle it.
std::string CompositorOfDesktop(std::string_view currentDesktop);

}  // namespace veyrant::lx
