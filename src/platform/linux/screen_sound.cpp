// [Screen]: the display adapter's PCI name through libpci, the current mode
// of the default screen through xcb and XRandR (platform/posix). The
// libraries are opened only when asked, so a report without a display loads
// none. [Sound]: the PCM devices of every sound card, counted through ALSA,
// which is opened only when the kernel has a card at all.
#include <alsa/asoundlib.h>
#include <pci/pci.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "linux/graphics_readers.h"
#include "linux/linux_platform.h"
#include "linux/readers.h"
#include "linux/run_sources.h"
#include "platform/win32_values.h"
#include "posix/dynamic_library.h"

namespace veyrant {

namespace lx {

namespace {

namespace fs = std::filesystem;

struct Pci {
  DynamicLibrary lib{VEYRANT_SONAME_PCI};
  VEYRANT_BOUND(alloc, lib, pci_alloc);
  VEYRANT_BOUND(lookupName, lib, pci_lookup_name);
  bool ok = lib.Complete();
};

const Pci& PciLibrary() {
  static const Pci pci;
  return pci;
}

// libpci reports through these; a name lookup needs no access method, so
// its "error" (only out of memory there) is the one that cannot go on.
__attribute__((noreturn)) void PciError(char* /*format*/, ...) { std::abort(); }
void PciQuiet(char* /*format*/, ...) {}

// One access for the process: libpci reads the whole of pci.ids at its
// first lookup, which [Screen] and [Graphics] then share. Never freed, as
// the library is never closed.
pci_access* PciAccess() {
  static pci_access* const access = []() -> pci_access* {
    const Pci& pci = PciLibrary();
    if (!pci.ok) return nullptr;
    pci_access* made = pci.alloc();
    if (made == nullptr) return nullptr;
    made->error = PciError;
    made->warning = PciQuiet;
    made->debug = PciQuiet;
    return made;
  }();
  return access;
}

// Whether this process has read pci.ids already (its first lookup does).
bool& PciListRead() {
  static bool read = false;
  return read;
}

std::optional<uint16_t> HexFile(const std::string& path) {
  const auto text = ReadFirstLine(path);
  if (!text) return std::nullopt;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text->c_str(), &end, 16);
  if (end == text->c_str() || value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(value);
}

}  // namespace

std::vector<DrmCard> DrmCards(const std::string& root) {
  const std::string drm = root + "/sys/class/drm";
  std::vector<std::string> names;
  for (const std::string& name : FolderEntries(drm)) {
    if (name.size() > 4 && name.starts_with("card") &&
        std::all_of(name.begin() + 4, name.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  std::vector<DrmCard> cards;
  for (const std::string& name : names) {
    DrmCard& card = cards.emplace_back();
    card.card = name;
    std::error_code error;
    fs::path device = fs::canonical((drm + "/").append(name).append("/device"), error);
    if (error) continue;
    std::error_code unbound;  // a card without a driver still has its device
    card.driver = fs::read_symlink(device / "driver", unbound).filename().string();
    // A virtio or platform device sits below the PCI device it belongs to.
    for (int up = 0; !error && up < 3 && !device.empty(); ++up, device = device.parent_path()) {
      const fs::path bus = fs::read_symlink(device / "subsystem", error);
      if (error) break;
      if (bus.filename() != "pci") continue;
      card.pciAddress = device.filename().string();
      card.pciFolder = device.string();
      card.belowPci = up > 0;
      const auto vendor = HexFile((device / "vendor").string());
      const auto id = HexFile((device / "device").string());
      if (vendor && id) card.pci = PciId{*vendor, *id};
      break;
    }
  }
  return cards;
}

std::optional<DrmAdapter> FirstDrmPciDevice(const std::string& root) {
  for (const DrmCard& card : DrmCards(root))
    if (card.pci) return DrmAdapter{card.card, *card.pci};
  return std::nullopt;
}

std::optional<std::string> PciDeviceName(PciId id) {
  pci_access* access = PciAccess();
  if (access == nullptr) return std::nullopt;
  char name[256];
  const char* found =
      PciLibrary().lookupName(access, name, sizeof name, PCI_LOOKUP_VENDOR | PCI_LOOKUP_DEVICE,
                              static_cast<int>(id.vendor), static_cast<int>(id.device));
  PciListRead() = true;
  std::optional<std::string> result;
  if (found != nullptr) result = found;
  return result;
}

PciNames LibpciNames(PciId id) {
  PciNames names;
  pci_access* access = PciAccess();
  if (access == nullptr) return names;
  // Without numbers: a name the file lacks is no name, not "Device 1916".
  char name[256];
  const Pci& pci = PciLibrary();
  if (const char* vendor =
          pci.lookupName(access, name, sizeof name, PCI_LOOKUP_VENDOR | PCI_LOOKUP_NO_NUMBERS,
                         static_cast<int>(id.vendor)))
    names.vendor = vendor;
  if (const char* device =
          pci.lookupName(access, name, sizeof name, PCI_LOOKUP_DEVICE | PCI_LOOKUP_NO_NUMBERS,
                         static_cast<int>(id.vendor), static_cast<int>(id.device)))
    names.device = device;
  PciListRead() = true;
  return names;
}

bool PciNamesAtHand() { return PciListRead(); }

}  // namespace lx

namespace {

class LinuxScreenSound final : public lx::Answers<ScreenSoundTopic> {
public:
  using Answers::Answers;
  int32_t EnumDisplayDevicesA(const char* device, uint32_t index, DisplayDevice& dd,
                              uint32_t flags) override;
  int32_t EnumDisplaySettingsA(const char* device, uint32_t mode, DevMode& dm) override;
  uint32_t waveOutGetNumDevs() override;
  uint32_t waveInGetNumDevs() override;
};

}  // namespace

std::unique_ptr<ScreenSoundTopic> lx::MakeScreenSound(LinuxPlatform& os) {
  return std::make_unique<LinuxScreenSound>(os);
}

int32_t LinuxScreenSound::EnumDisplayDevicesA(const char* device, uint32_t index, DisplayDevice& dd,
                                              uint32_t /*flags*/) {
  if (device != nullptr || index != 0) return 0;  // only the first adapter is named
  std::string name;
  std::string id;
  std::string deviceName;
  if (const auto adapter = lx::FirstDrmPciDevice("")) {
    name = lx::PciDeviceName(adapter->pci).value_or("");
    char text[32];
    std::snprintf(text, sizeof text, "PCI\\VEN_%04X&DEV_%04X", adapter->pci.vendor,
                  adapter->pci.device);
    id = text;
    deviceName = "/dev/dri/" + adapter->card;
  }
  if (name.empty()) {
    const auto sources = Sources();
    const auto& display = sources->Display();
    if (!display) throw RuntimeError("The display did not answer");
    name = display->provider.value_or("");
    deviceName = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
  }
  if (name.empty()) return 0;
  CopyToField(ToAnsi(deviceName), dd.DeviceName);
  CopyToField(ToAnsi(name), dd.DeviceString);
  CopyToField(id, dd.DeviceID);
  dd.StateFlags = kDisplayDeviceAttachedToDesktop | kDisplayDevicePrimaryDevice;
  return 1;
}

int32_t LinuxScreenSound::EnumDisplaySettingsA(const char* device, uint32_t mode, DevMode& dm) {
  if (device != nullptr || mode != veyrant::kEnumCurrentSettings) return 0;
  const auto sources = Sources();
  const auto& display = sources->Display();
  if (!display) throw RuntimeError("The display did not answer");
  const auto& current = display->mode;
  if (!current) return 0;
  dm.dmPelsWidth = current->width;
  dm.dmPelsHeight = current->height;
  dm.dmBitsPerPel = current->depth;
  return 1;
}

namespace lx {

namespace {

struct Alsa {
  DynamicLibrary lib{VEYRANT_SONAME_ALSA};
  VEYRANT_BOUND(cardNext, lib, snd_card_next);
  VEYRANT_BOUND(ctlOpen, lib, snd_ctl_open);
  VEYRANT_BOUND(ctlClose, lib, snd_ctl_close);
  VEYRANT_BOUND(pcmNextDevice, lib, snd_ctl_pcm_next_device);
  VEYRANT_BOUND(pcmInfo, lib, snd_ctl_pcm_info);
  VEYRANT_BOUND(infoMalloc, lib, snd_pcm_info_malloc);
  VEYRANT_BOUND(infoFree, lib, snd_pcm_info_free);
  VEYRANT_BOUND(setDevice, lib, snd_pcm_info_set_device);
  VEYRANT_BOUND(setSubdevice, lib, snd_pcm_info_set_subdevice);
  VEYRANT_BOUND(setStream, lib, snd_pcm_info_set_stream);
  bool ok = lib.Complete();
};

const Alsa& AlsaLibrary() {
  static const Alsa alsa;
  return alsa;
}

// The PCM devices of all cards that offer the direction.
uint32_t CountPcmDevices(snd_pcm_stream_t stream) {
  if (!HasSoundCards("")) return 0;
  const Alsa& alsa = AlsaLibrary();
  if (!alsa.ok) return 0;
  snd_pcm_info_t* info = nullptr;
  if (alsa.infoMalloc(&info) < 0) return 0;
  uint32_t count = 0;
  int card = -1;
  while (alsa.cardNext(&card) == 0 && card >= 0) {
    snd_ctl_t* control = nullptr;
    const std::string name = "hw:" + std::to_string(card);
    if (alsa.ctlOpen(&control, name.c_str(), 0) < 0) continue;
    int device = -1;
    while (alsa.pcmNextDevice(control, &device) == 0 && device >= 0) {
      alsa.setDevice(info, static_cast<unsigned>(device));
      alsa.setSubdevice(info, 0);
      alsa.setStream(info, stream);
      if (alsa.pcmInfo(control, info) == 0) ++count;
    }
    alsa.ctlClose(control);
  }
  alsa.infoFree(info);
  return count;
}

}  // namespace

bool HasSoundCards(const std::string& root) {
  for (const std::string& name : FolderEntries(root + "/dev/snd"))
    if (name.starts_with("controlC")) return true;
  return false;
}

}  // namespace lx

uint32_t LinuxScreenSound::waveOutGetNumDevs() {
  return lx::CountPcmDevices(SND_PCM_STREAM_PLAYBACK);
}
uint32_t LinuxScreenSound::waveInGetNumDevs() {
  return lx::CountPcmDevices(SND_PCM_STREAM_CAPTURE);
}

}  // namespace veyrant
